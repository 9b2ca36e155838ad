import QtQuick
import QtQuick.Layouts
import Quendrel

// One of the welcome panel's three steps: number badge, title and explanation.
Rectangle {
    id: card
    property string number: ""
    property string title: ""
    property string description: ""

    // The narrowest the card can be: its longest unbreakable piece of text.
    readonly property real minimumWidth: Math.max(22, titleText.implicitWidth, longestWord.contentWidth) + 26

    implicitWidth: Math.max(22, titleText.implicitWidth, descriptionText.implicitWidth) + 26
    implicitHeight: 13 + 22 + 6 + titleText.height + 6 + descriptionText.height + 13
    radius: 8
    color: Theme.card
    border.width: 1
    border.color: Theme.hairline

    Column {
        x: 13
        y: 13
        width: card.width - 26
        spacing: 6

        Rectangle {
            width: 22
            height: 22
            radius: 11
            color: Theme.accent_soft
            Text {
                textFormat: Text.PlainText
                objectName: "stepNumber"
                x: (22 - implicitWidth) / 2
                y: (22 - implicitHeight) / 2
                text: card.number
                font.pointSize: Theme.pt(12)
                font.weight: Font.Bold
                color: Theme.accent
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Text {
            textFormat: Text.PlainText
            id: titleText
            objectName: "stepTitle"
            width: parent.width
            text: card.title
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pointSize: Theme.pt(13)
            font.weight: Font.DemiBold
            color: Theme.foreground
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            textFormat: Text.PlainText
            id: descriptionText
            objectName: "stepDescription"
            width: parent.width
            text: card.description
            wrapMode: Text.WordWrap
            font.pointSize: Theme.pt(12)
            color: Theme.muted_foreground
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Text {
        textFormat: Text.PlainText
        id: longestWord
        visible: false
        width: 1
        wrapMode: Text.WordWrap
        text: card.description
        font: descriptionText.font
    }
}
