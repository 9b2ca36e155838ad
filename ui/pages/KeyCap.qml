import QtQuick
import Quendrel

// One key of a hotkey, drawn as a key cap.
Rectangle {
    id: cap
    objectName: "keyCap"
    property string text: ""

    width: Math.max(label.implicitWidth + 12, 23)
    height: 23
    radius: 4
    color: Theme.card
    border.width: 1
    border.color: Theme.popup_border

    Text {
        textFormat: Text.PlainText
        id: label
        objectName: "keyCapText"
        anchors.centerIn: parent
        text: cap.text
        font.pointSize: Theme.pt(11.5)
        font.weight: Font.DemiBold
        color: Theme.foreground
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
