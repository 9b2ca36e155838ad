import QtQuick
import QtQuick.Layouts
import Quendrel

// Every shared component in its states, over the window's content, for the screenshot viewer.
Rectangle {
    color: Theme.background

    ColumnLayout {
        x: 24
        y: 24
        spacing: 14

        RowLayout {
            spacing: 8
            Badge { text: "Neutral" }
            Badge { text: "Active: Night mode"; kind: 1; icon: "\uE73E" }
            Badge { text: "Accent"; kind: 2 }
            Badge { text: "Missing"; kind: 3; icon: "\uE7BA" }
            Badge { text: "compact"; compact: true }
            Badge { text: "compact danger"; compact: true; kind: 3 }
        }
        RowLayout {
            spacing: 8
            ActionButton { text: "Primary"; icon: "\uE710"; primary: true; Layout.preferredHeight: 36 }
            ActionButton { text: "Secondary"; icon: "\uE897"; Layout.preferredHeight: 36 }
            ActionButton { icon: "\uE710"; tooltip: "Icon only" }
            MoreMenuButton { objectName: "galleryMenu"; entries: ["Rename", "Delete program"]; destructive_index: 1 }
        }
        RowLayout {
            spacing: 8
            FramedButton { glyph: "\uE710"; label: "New" }
            FramedButton { glyph: "\uE70F"; label: "Edit" }
            FramedButton { glyph: "\uE8A7" }
            FramedButton { glyph: "\uE74D"; danger: true }
            FramedButton { glyph: "\uE8A7"; label: "Open"; enabled: false }
        }
        RowLayout {
            spacing: 4
            PageTabButton { text: "Config sets"; count: 3; selected: true; Layout.preferredHeight: 36 }
            PageTabButton { text: "Original files"; count: 12; Layout.preferredHeight: 36 }
            PageTabButton { text: "No pill"; Layout.preferredHeight: 36 }
        }
        RowLayout {
            spacing: 10
            Repeater {
                model: ["\uE70F", "\uE710", "\uE711", "\uE712", "\uE72A", "\uE73E", "\uE74D", "\uE765", "\uE774",
                        "\uE7BA", "\uE838", "\uE897", "\uE8A5", "\uE8A7", "\uE8AB", "\uE8B7", "\uE946", "\uEB51", "\uEC61"]
                IconGlyph { required property string modelData; glyph: modelData; size: 20 }
            }
        }
        MutedText { text: "Muted text that is cut when it is too long for its box"; Layout.preferredWidth: 220 }
        Divider { Layout.preferredWidth: 400; Layout.preferredHeight: 1 }
    }
}
