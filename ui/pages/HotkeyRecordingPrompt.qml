import QtQuick
import QtQuick.Layouts
import Quendrel

// Shown in place of the keys while a hotkey is being recorded: an accent dot and the prompt.
RowLayout {
    spacing: 7

    Item {
        Layout.preferredWidth: 8
        Layout.preferredHeight: 28
        Rectangle {
            y: 10
            width: 8
            height: 8
            radius: 4
            color: Theme.accent
        }
    }
    Text {
        textFormat: Text.PlainText
        id: prompt
        objectName: "hotkeyPromptText"
        Layout.fillWidth: true
        Layout.preferredHeight: 28
        Layout.preferredWidth: Math.ceil(implicitWidth)
        Layout.maximumWidth: Math.ceil(implicitWidth)
        Layout.minimumWidth: Math.min(implicitWidth, ellipsis.advanceWidth)
        text: SettingsWindow.ui_english ? "Press key combination \u2026" : "Tastenkombination drücken \u2026"
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pointSize: Theme.pt(13)
        font.weight: Font.DemiBold
        color: Theme.accent
        Accessible.role: Accessible.StaticText
        Accessible.name: text

        TextMetrics {
            id: ellipsis
            font: prompt.font
            text: "…"
        }
    }
    Item {
        Layout.fillWidth: true
    }
}
