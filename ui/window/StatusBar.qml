import QtQuick
import QtQuick.Layouts
import Quendrel

// The last status message (or the hover hint while one is set) and the hotkey availability.
Rectangle {
    id: bar
    readonly property bool hinting: HoverHint.text !== ""

    implicitHeight: 30
    color: Theme.sidebar

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 8

        IconGlyph {
            objectName: "statusGlyph"
            Layout.preferredHeight: 30
            glyph: bar.hinting ? "\uE946" : SettingsWindow.status_ok ? "\uEC61" : "\uE7BA"
            color: bar.hinting ? Theme.muted_foreground : SettingsWindow.status_ok ? Theme.success : Theme.danger
        }
        Text {
            textFormat: Text.PlainText
            objectName: "statusMessage"
            Layout.fillWidth: true
            Layout.preferredHeight: 30
            text: bar.hinting ? HoverHint.text : SettingsWindow.status_text
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pointSize: Theme.pt(12)
            color: bar.hinting ? Theme.muted_foreground : Theme.foreground
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        IconGlyph {
            objectName: "hotkeyGlyph"
            Layout.preferredHeight: 30
            glyph: SettingsWindow.hotkey_status_ok ? "\uE765" : "\uE7BA"
            color: SettingsWindow.hotkey_status_ok ? Theme.muted_foreground : Theme.danger
        }
        Text {
            textFormat: Text.PlainText
            objectName: "hotkeyText"
            Layout.preferredHeight: 30
            text: SettingsWindow.hotkey_status_text
            verticalAlignment: Text.AlignVCenter
            font.pointSize: Theme.pt(12)
            font.weight: SettingsWindow.hotkey_status_ok ? Font.Normal : Font.DemiBold
            color: SettingsWindow.hotkey_status_ok ? Theme.muted_foreground : Theme.danger
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
