import QtQuick
import QtQuick.Layouts
import Quendrel

// A small rounded label with an optional leading icon. kind: 0 neutral, 1 success, 2 accent,
// 3 danger; any other value looks neutral.
Rectangle {
    id: badge
    property string icon: ""
    property int kind: 0
    property bool compact: false
    property string text: ""

    readonly property int padding: compact ? 6 : 8
    readonly property color contentColor: kind === 1 ? Theme.success
                                        : kind === 2 ? Theme.accent
                                        : kind === 3 ? Theme.danger
                                        : Theme.muted_foreground

    implicitHeight: compact ? 19 : 22
    implicitWidth: row.implicitWidth + 2 * padding
    Layout.minimumHeight: implicitHeight
    Layout.preferredHeight: implicitHeight
    radius: compact ? 4 : 11
    border.width: 1
    border.color: kind === 1 ? Theme.alpha(Theme.success, Theme.dark ? 0.34 : 0.28)
                : kind === 2 ? Theme.accent_strong
                : kind === 3 ? Theme.danger_strong
                : Theme.hairline
    color: kind === 1 ? Theme.alpha(Theme.success, Theme.dark ? 0.16 : 0.11)
         : kind === 2 ? Theme.accent_soft
         : kind === 3 ? Theme.danger_soft
         : Theme.hover_fill

    Row {
        id: row
        anchors.centerIn: parent
        height: badge.height
        spacing: 4

        IconGlyph {
            visible: badge.icon !== ""
            glyph: badge.icon
            size: badge.compact ? 10 : 11
            color: badge.contentColor
            height: badge.height
        }
        Text {
            textFormat: Text.PlainText
            objectName: "badgeText"
            text: badge.text
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            font.pointSize: Theme.pt(badge.compact ? 10.5 : 11.5)
            font.weight: badge.kind === 1 || badge.kind === 3 ? Font.DemiBold : Font.Medium
            color: badge.contentColor
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
