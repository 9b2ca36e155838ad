import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quendrel

// The left column: programs with the add button, autostart, language choice, help and about.
Rectangle {
    id: sidebar
    readonly property bool english: SettingsWindow.ui_english
    function tr(german, english) { return sidebar.english ? english : german }

    implicitWidth: 196
    color: Theme.sidebar

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 9

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: false
            Layout.preferredHeight: 30
            spacing: 0
            Text {
                textFormat: Text.PlainText
                objectName: "sidebarHeader"
                Layout.fillWidth: true
                Layout.leftMargin: 4
                Layout.fillHeight: true
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                text: sidebar.tr("Programme", "Programs")
                font.pointSize: Theme.pt(16)
                font.weight: Font.DemiBold
                color: Theme.foreground
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            ActionButton {
                objectName: "addProgramButton"
                Layout.preferredHeight: 30
                icon: "\uE710"
                tooltip: sidebar.tr("Neues Programm anlegen", "Add new program")
                onClicked: SettingsWindow.new_program()
            }
        }

        ScrollingList {
            id: programList
            objectName: "programList"
            model: SettingsWindow.programs
            delegate: ProgramListRow {
                width: ListView.view ? (ListView.view as ScrollingList).rowWidth : 0
            }
        }

        Divider {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
        }

        CheckBox {
            id: autostart
            objectName: "autostartCheckBox"
            Layout.fillWidth: true
            Layout.minimumHeight: 18
            padding: 0
            spacing: 8
            // The window's own size, like every other text of the sidebar, not the desktop's font.
            font.pointSize: Theme.pt(12.5)
            text: sidebar.tr("Beim Anmelden starten", "Start at login")
            checked: SettingsWindow.autostart_enabled
            focusPolicy: Qt.StrongFocus
            // Whatever flips the box (the pointer, Space, Return, assistive technology's Toggle or
            // Press) asks for the change; the window's own value coming back through the binding does
            // not.
            onCheckedChanged: {
                if (checked === SettingsWindow.autostart_enabled)
                    return
                SettingsWindow.autostart_enabled = checked
                SettingsWindow.autostart_toggled(checked)
            }
            // Space toggles through the control itself; Return and Enter do the same.
            Keys.onReturnPressed: toggle()
            Keys.onEnterPressed: toggle()
            Accessible.name: text

            indicator: Rectangle {
                implicitWidth: 18
                implicitHeight: 18
                x: autostart.leftPadding
                y: autostart.topPadding + (autostart.availableHeight - height) / 2
                radius: 4
                color: autostart.checked ? Theme.accent : Theme.control_background
                border.width: autostart.checked && !autostart.visualFocus ? 0 : 1
                border.color: autostart.visualFocus ? Theme.accent : Theme.muted_foreground

                IconGlyph {
                    objectName: "autostartTick"
                    anchors.fill: parent
                    visible: autostart.checked
                    glyph: "\uE73E"
                    size: 13
                    color: Theme.accent_foreground
                }
            }
            contentItem: Text {
                textFormat: Text.PlainText
                leftPadding: autostart.indicator.width + autostart.spacing
                text: autostart.text
                font: autostart.font
                color: Theme.foreground
                // A wide desktop font breaks the label onto a second line rather than cutting it.
                wrapMode: Text.WordWrap
                verticalAlignment: Text.AlignVCenter
                Accessible.ignored: true
            }
        }

        Rectangle {
            objectName: "languageChoice"
            Layout.fillWidth: true
            Layout.preferredHeight: 28
            radius: 5
            color: Theme.rgba(Theme.dark ? "#1f1f1f" : "#f7f7f7")
            border.width: 1
            border.color: Theme.hairline

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 2
                anchors.rightMargin: 2
                spacing: 2
                // The model is a count, not the texts: switching the language then changes only
                // the segments' texts and keeps their hover state.
                Repeater {
                    model: 3
                    SegmentButton {
                        required property int index
                        objectName: "languageSegment" + index
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: 24
                        text: ["Auto", "DE", "EN"][index]
                        tooltip: [SettingsWindow.ui_english ? "Follow system language" : "Systemsprache verwenden",
                                  "Deutsch", "English"][index]
                        selected: SettingsWindow.language_index === index
                        onClicked: SettingsWindow.language_selected(index)
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: false
            Layout.preferredHeight: 30
            spacing: 6
            ActionButton {
                objectName: "helpButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 30
                icon: "\uE897"
                text: sidebar.tr("Hilfe", "Help")
                tooltip: sidebar.tr("Offline-Hilfe im Browser öffnen", "Open offline help in browser")
                onClicked: SettingsWindow.open_help()
            }
            ActionButton {
                objectName: "aboutButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 30
                icon: "\uE946"
                text: sidebar.tr("Über", "About")
                tooltip: sidebar.tr("Über Quendrel & Lizenzen", "About Quendrel & Licenses")
                onClicked: SettingsWindow.show_about()
            }
        }
    }
}
