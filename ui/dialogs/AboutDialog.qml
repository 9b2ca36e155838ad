import QtQuick
import QtQuick.Layouts
import Quendrel

// The program's name, version and licences.
DialogOverlay {
    id: dialog
    objectName: "aboutDialog"
    maximumCardWidth: 500
    limitCardHeight: false
    contentHeight: body.implicitHeight + 40
    onEscapePressed: SettingsWindow.close_about()

    ColumnLayout {
        id: body
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 14

        DialogHeader {
            Layout.fillWidth: true
            title: "Quendrel"
            onCloseClicked: SettingsWindow.close_about()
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
                text: SettingsWindow.version_text
                font.pointSize: Theme.pt(12)
            }
        }
    }
}
