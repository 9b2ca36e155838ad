import QtQuick
import QtQuick.Layouts
import Quendrel

// A dialog's title line with its close button.
RowLayout {
    id: header
    property string title: ""
    signal closeClicked()

    spacing: 8
    Text {
        Layout.fillWidth: true
        text: header.title
        elide: Text.ElideRight
        font.pointSize: Theme.pt(16)
        font.weight: Font.DemiBold
        color: Theme.foreground
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    FramedButton {
        objectName: "dialogCloseButton"
        glyph: "\uE711"
        hint: SettingsWindow.ui_english ? "Close (Esc)" : "Schließen (Esc)"
        onClicked: header.closeClicked()
    }
}
