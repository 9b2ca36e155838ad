import QtQuick
import QtQuick.Layouts
import "../components"

// The last status message (or the hover hint while one is set) and the hotkey availability.
Rectangle {
    id: bar
    readonly property bool hinting: hoverHint.text !== ""

    implicitHeight: 30
    color: theme.sidebar

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 8

        IconGlyph {
            objectName: "statusGlyph"
            Layout.preferredHeight: 30
            glyph: bar.hinting ? "\uE946" : settingsWindow.status_ok ? "\uEC61" : "\uE7BA"
            color: bar.hinting ? theme.muted_foreground : settingsWindow.status_ok ? theme.success : theme.danger
        }
        Text {
            objectName: "statusMessage"
            Layout.fillWidth: true
            Layout.preferredHeight: 30
            text: bar.hinting ? hoverHint.text : settingsWindow.status_text
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pointSize: theme.pt(12)
            color: bar.hinting ? theme.muted_foreground : theme.foreground
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        IconGlyph {
            objectName: "hotkeyGlyph"
            Layout.preferredHeight: 30
            glyph: settingsWindow.hotkey_status_ok ? "\uE765" : "\uE7BA"
            color: settingsWindow.hotkey_status_ok ? theme.muted_foreground : theme.danger
        }
        Text {
            objectName: "hotkeyText"
            Layout.preferredHeight: 30
            text: settingsWindow.hotkey_status_text
            verticalAlignment: Text.AlignVCenter
            font.pointSize: theme.pt(12)
            font.weight: settingsWindow.hotkey_status_ok ? Font.Normal : Font.DemiBold
            color: settingsWindow.hotkey_status_ok ? theme.muted_foreground : theme.danger
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
