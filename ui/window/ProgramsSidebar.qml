import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../components"

// The left column: programs with the add button, autostart, language choice, help and about.
Rectangle {
    id: sidebar
    readonly property bool english: settingsWindow.ui_english
    function tr(german, english) { return sidebar.english ? english : german }

    implicitWidth: 196
    color: theme.sidebar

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
                objectName: "sidebarHeader"
                Layout.fillWidth: true
                Layout.leftMargin: 4
                Layout.fillHeight: true
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                text: sidebar.tr("Programme", "Programs")
                font.pointSize: theme.pt(16)
                font.weight: Font.DemiBold
                color: theme.foreground
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            ActionButton {
                objectName: "addProgramButton"
                Layout.preferredHeight: 30
                icon: "\uE710"
                tooltip: sidebar.tr("Neues Programm anlegen", "Add new program")
                onClicked: settingsWindow.new_program()
            }
        }

        ScrollingList {
            id: programList
            objectName: "programList"
            model: settingsWindow.programs
            delegate: ProgramListRow {
                width: programList.rowWidth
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
            font.pointSize: theme.pt(12.5)
            text: sidebar.tr("Beim Anmelden starten", "Start at login")
            checked: settingsWindow.autostart_enabled
            focusPolicy: Qt.StrongFocus
            onToggled: {
                settingsWindow.autostart_enabled = checked
                checked = Qt.binding(() => settingsWindow.autostart_enabled)
                settingsWindow.autostart_toggled(checked)
            }
            // Space toggles through the control itself; Return and Enter do the same.
            Keys.onReturnPressed: { toggle(); toggled() }
            Keys.onEnterPressed: { toggle(); toggled() }
            Accessible.name: text

            indicator: Rectangle {
                implicitWidth: 18
                implicitHeight: 18
                x: autostart.leftPadding
                y: autostart.topPadding + (autostart.availableHeight - height) / 2
                radius: 4
                color: autostart.checked ? theme.accent : theme.control_background
                border.width: autostart.checked && !autostart.visualFocus ? 0 : 1
                border.color: autostart.visualFocus ? theme.accent : theme.muted_foreground

                IconGlyph {
                    objectName: "autostartTick"
                    anchors.fill: parent
                    visible: autostart.checked
                    glyph: "\uE73E"
                    size: 13
                    color: theme.accent_foreground
                }
            }
            contentItem: Text {
                leftPadding: autostart.indicator.width + autostart.spacing
                text: autostart.text
                font: autostart.font
                color: theme.foreground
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
            color: theme.rgba(theme.dark ? "#1f1f1f" : "#f7f7f7")
            border.width: 1
            border.color: theme.hairline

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
                        tooltip: [sidebar.tr("Systemsprache verwenden", "Follow system language"),
                                  "Deutsch", "English"][index]
                        selected: settingsWindow.language_index === index
                        onClicked: settingsWindow.language_selected(index)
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
                onClicked: settingsWindow.open_help()
            }
            ActionButton {
                objectName: "aboutButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 30
                icon: "\uE946"
                text: sidebar.tr("Über", "About")
                tooltip: sidebar.tr("Über Quendrel & Lizenzen", "About Quendrel & Licenses")
                onClicked: settingsWindow.show_about()
            }
        }
    }
}
