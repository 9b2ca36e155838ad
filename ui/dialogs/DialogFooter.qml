import QtQuick
import QtQuick.Layouts
import Quendrel

// The footer of the name dialogs: the key hint, then Cancel and Save at the right end.
RowLayout {
    id: footer
    signal cancelClicked()
    signal saveClicked()

    readonly property bool english: SettingsWindow.ui_english
    spacing: 8

    MutedText {
        objectName: "dialogKeyHint"
        Layout.fillWidth: true
        Layout.fillHeight: true
        text: footer.english ? "Esc Cancel \u00b7 Enter Save" : "Esc Abbrechen \u00b7 Enter Speichern"
        font.pointSize: Theme.pt(11.5)
    }
    DialogButton {
        objectName: "dialogCancelButton"
        buttonHeight: 30
        text: footer.english ? "Cancel" : "Abbrechen"
        onClicked: footer.cancelClicked()
    }
    DialogButton {
        objectName: "dialogSaveButton"
        look: "accent"
        buttonHeight: 30
        text: footer.english ? "Save" : "Speichern"
        onClicked: footer.saveClicked()
    }
}
