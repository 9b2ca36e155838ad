import QtQuick
import QtQuick.Layouts
import Quendrel

// The empty state of the content area: a greeting, the three setup steps and two actions.
// The column is at most 600 px wide, centred between 36 px margins, and never narrower than its
// content allows; when the area is too small it starts at the margins and runs past the far edge.
Item {
    id: panel
    readonly property bool english: SettingsWindow.ui_english
    function tr(german, english) { return panel.english ? english : german }

    readonly property real columnMinimumWidth: Math.max(
        header.minimumWidth, intro.minimumWidth,
        stepCard1.minimumWidth + stepCard2.minimumWidth + stepCard3.minimumWidth + 20,
        actions.implicitWidth)
    readonly property real columnPreferredWidth: Math.max(
        header.implicitWidth, intro.implicitWidth,
        stepCard1.implicitWidth + stepCard2.implicitWidth + stepCard3.implicitWidth + 20,
        actions.implicitWidth)
    readonly property real columnWidth: Math.max(columnMinimumWidth,
                                                 Math.min(columnPreferredWidth, width - 72, 600))

    Layout.minimumWidth: columnMinimumWidth + 72
    Layout.preferredWidth: Math.max(columnMinimumWidth, Math.min(columnPreferredWidth, 600)) + 72
    Layout.minimumHeight: column.implicitHeight + 72
    Layout.preferredHeight: column.implicitHeight + 72

    ColumnLayout {
        id: column
        objectName: "welcomeColumn"
        x: 36 + Math.max(0, (panel.width - 72 - width) / 2)
        y: 36 + Math.max(0, (panel.height - 72 - height) / 2)
        width: panel.columnWidth
        height: implicitHeight
        spacing: 16

        RowLayout {
            id: header
            readonly property real minimumWidth: 34 + 12 + title.implicitWidth
            Layout.fillWidth: true
            spacing: 12
            AppLogo {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 34
                Layout.preferredHeight: 34
            }
            Text {
                textFormat: Text.PlainText
                id: title
                objectName: "welcomeTitle"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 34
                verticalAlignment: Text.AlignVCenter
                text: panel.tr("Willkommen bei Quendrel", "Welcome to Quendrel")
                font.pointSize: Theme.pt(25)
                font.weight: Font.DemiBold
                color: Theme.foreground
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Text {
            textFormat: Text.PlainText
            id: intro
            objectName: "welcomeIntro"
            readonly property real minimumWidth: introLongestWord.contentWidth
            Layout.fillWidth: true
            text: panel.tr("Schalte per Klick, Tray-Menü oder Hotkey zwischen verschiedenen Konfigurationssätzen deiner Programme um – Originale werden automatisch gesichert.",
                           "Switch between configuration sets of your programs with a click, tray menu or hotkey – originals are backed up automatically.")
            wrapMode: Text.WordWrap
            font.pointSize: Theme.pt(14)
            color: Theme.muted_foreground
            Accessible.role: Accessible.StaticText
            Accessible.name: text

            Text {
                textFormat: Text.PlainText
                id: introLongestWord
                visible: false
                width: 1
                wrapMode: Text.WordWrap
                text: intro.text
                font: intro.font
            }
        }

        RowLayout {
            id: steps
            Layout.fillWidth: true
            spacing: 10
            WelcomeStepCard {
                id: stepCard1
                objectName: "stepCard1"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumWidth: minimumWidth
                Layout.preferredWidth: 1
                number: "1"
                title: panel.tr("Programm anlegen", "Add a program")
                description: panel.tr("Gib dem Programm einen Namen, z. B. „Mein Spiel“.", "Give the program a name, e.g. “My Game”.")
            }
            WelcomeStepCard {
                id: stepCard2
                objectName: "stepCard2"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumWidth: minimumWidth
                Layout.preferredWidth: 1
                number: "2"
                title: panel.tr("Originaldateien wählen", "Select original files")
                description: panel.tr("Wähle die Datei(en) oder Ordner, die das Programm liest.", "Pick the file(s) or folders the program actually reads.")
            }
            WelcomeStepCard {
                id: stepCard3
                objectName: "stepCard3"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumWidth: minimumWidth
                Layout.preferredWidth: 1
                number: "3"
                title: panel.tr("Configsets erstellen", "Create config sets")
                description: panel.tr("Ordne alternative Versionen zu und schalte jederzeit um.", "Assign alternative versions and switch at any time.")
            }
        }

        RowLayout {
            id: actions
            Layout.topMargin: 4
            spacing: 10
            ActionButton {
                objectName: "addFirstProgramButton"
                Layout.preferredHeight: 36
                primary: true
                icon: "\uE710"
                text: panel.tr("Erstes Programm anlegen", "Add first program")
                onClicked: SettingsWindow.new_program()
            }
            ActionButton {
                objectName: "quickGuideButton"
                Layout.preferredHeight: 36
                icon: "\uE897"
                text: panel.tr("Kurzanleitung lesen", "Read quick guide")
                onClicked: SettingsWindow.open_help()
            }
        }
    }
}
