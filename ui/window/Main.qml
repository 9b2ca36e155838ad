import QtQuick
import QtQuick.Layouts
import Quendrel

// The settings window: sidebar, content area and status bar, with the dialogs above everything.
Window {
    id: root
    title: "Quendrel"
    minimumWidth: 880
    minimumHeight: 560
    width: 1040
    height: 700
    color: Theme.background
    // The toolkit's own controls (check box, text fields) draw with these.
    palette.window: Theme.background
    palette.windowText: Theme.foreground
    palette.base: Theme.card
    palette.text: Theme.foreground
    palette.button: Theme.control_background
    palette.buttonText: Theme.foreground
    palette.mid: Theme.muted_foreground
    palette.midlight: Theme.hairline
    palette.light: Theme.hover_fill
    palette.dark: Theme.strong_foreground
    palette.highlight: Theme.accent
    palette.highlightedText: Theme.accent_foreground

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "mainArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            ProgramsSidebar {
                objectName: "sidebar"
                Layout.preferredWidth: 196
                Layout.minimumWidth: 196
                Layout.maximumWidth: 196
                Layout.fillHeight: true
            }
            Rectangle {
                objectName: "sidebarSeparator"
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                color: Theme.hairline
            }
            Loader {
                id: content
                objectName: "contentArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumWidth: item ? item.Layout.minimumWidth : 0
                Layout.preferredWidth: item ? item.Layout.preferredWidth : 0
                sourceComponent: SettingsWindow.selected_program_index < 0 ? welcomePanel : programPage
            }
        }
        Divider {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
        }
        StatusBar {
            objectName: "statusBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 30
        }
    }

    Component {
        id: welcomePanel
        WelcomePanel { objectName: "welcomePanel" }
    }
    Component {
        id: programPage
        ProgramPage { objectName: "programPage" }
    }

    Loader {
        objectName: "programNameDialogHost"
        anchors.fill: parent
        active: SettingsWindow.program_dialog_open
        sourceComponent: ProgramNameDialog {}
        onLoaded: (item as ProgramNameDialog).takeFocus()
    }
    Loader {
        objectName: "setDialogHost"
        anchors.fill: parent
        active: SettingsWindow.set_dialog_open
        sourceComponent: SetDialog {}
        onLoaded: (item as SetDialog).takeFocus()
    }
    Loader {
        objectName: "aboutDialogHost"
        anchors.fill: parent
        active: SettingsWindow.about_open
        sourceComponent: AboutDialog {}
        onLoaded: (item as AboutDialog).takeFocus()
    }
}
