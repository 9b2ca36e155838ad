import QtQuick
import QtQuick.Layouts
import "../components"
import "../dialogs"
import "../pages"

// The settings window: sidebar, content area and status bar, with the dialogs above everything.
Window {
    id: root
    title: "Quendrel"
    minimumWidth: 880
    minimumHeight: 560
    width: 1040
    height: 700
    color: theme.background
    // The toolkit's own controls (check box, text fields) draw with these.
    palette.window: theme.background
    palette.windowText: theme.foreground
    palette.base: theme.card
    palette.text: theme.foreground
    palette.button: theme.control_background
    palette.buttonText: theme.foreground
    palette.mid: theme.muted_foreground
    palette.midlight: theme.hairline
    palette.light: theme.hover_fill
    palette.dark: theme.strong_foreground
    palette.highlight: theme.accent
    palette.highlightedText: theme.accent_foreground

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
                color: theme.hairline
            }
            Loader {
                id: content
                objectName: "contentArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumWidth: item ? item.Layout.minimumWidth : 0
                Layout.preferredWidth: item ? item.Layout.preferredWidth : 0
                sourceComponent: settingsWindow.selected_program_index < 0 ? welcomePanel : programPage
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
        active: settingsWindow.program_dialog_open
        sourceComponent: ProgramNameDialog {}
        onLoaded: item.takeFocus()
    }
    Loader {
        objectName: "setDialogHost"
        anchors.fill: parent
        active: settingsWindow.set_dialog_open
        sourceComponent: SetDialog {}
        onLoaded: item.takeFocus()
    }
    Loader {
        objectName: "aboutDialogHost"
        anchors.fill: parent
        active: settingsWindow.about_open
        sourceComponent: AboutDialog {}
        onLoaded: item.takeFocus()
    }
}
