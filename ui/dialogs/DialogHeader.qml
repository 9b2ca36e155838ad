import QtQuick
import QtQuick.Layouts
import Quendrel

// A dialog's title line with its close button at the right end.
RowLayout {
    id: header
    property string title: ""
    signal closeClicked()

    spacing: 0
    Text {
        textFormat: Text.PlainText
        objectName: "dialogTitle"
        Layout.fillWidth: true
        Layout.fillHeight: true
        text: header.title
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        font.pointSize: Theme.pt(18)
        font.weight: Font.DemiBold
        color: Theme.foreground
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    DialogButton {
        objectName: "dialogCloseButton"
        look: "plain"
        glyph: "\uE711"
        hint: SettingsWindow.ui_english ? "Close (Esc)" : "Schließen (Esc)"
        onClicked: header.closeClicked()
    }
}
