import QtQuick
import QtQuick.Layouts
import "../components"

// The program's name, version and licences.
DialogOverlay {
    id: dialog
    objectName: "aboutDialog"
    maximumCardWidth: 500
    limitCardHeight: false
    contentHeight: body.implicitHeight + 40
    onEscapePressed: settingsWindow.close_about()

    ColumnLayout {
        id: body
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 14

        DialogHeader {
            Layout.fillWidth: true
            title: "Quendrel"
            onCloseClicked: settingsWindow.close_about()
        }
        RowLayout {
            spacing: 12
            AppLogo {
                Layout.preferredWidth: 34
                Layout.preferredHeight: 34
            }
            MutedText {
                objectName: "aboutVersion"
                Layout.fillWidth: true
                text: settingsWindow.version_text
                font.pointSize: theme.pt(12)
            }
        }
    }
}
