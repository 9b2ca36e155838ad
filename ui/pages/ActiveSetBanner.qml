import QtQuick
import Quendrel

// Says which set other than the Default set is copied over the originals right now.
Rectangle {
    id: banner
    implicitHeight: Math.max(glyph.implicitHeight, message.implicitHeight) + 18
    radius: 7
    color: Theme.accent_soft
    border.width: 1
    border.color: Theme.accent_strong

    IconGlyph {
        id: glyph
        objectName: "activeSetBannerGlyph"
        x: 12
        y: 9
        height: banner.height - 18
        glyph: "\uE946"
        size: 15
        color: Theme.accent
    }
    Text {
        textFormat: Text.PlainText
        id: message
        objectName: "activeSetBannerText"
        x: 12 + glyph.implicitWidth + 10
        y: 9
        width: banner.width - x - 12
        text: SettingsWindow.ui_english
              ? "\u201C" + SettingsWindow.active_set_name + "\u201D is currently active \u2013 marked files contain the copied set version (originals are backed up in .quendrel)."
              : "Aktiv ist derzeit \u201E" + SettingsWindow.active_set_name + "\u201C \u2013 markierte Dateien enthalten aktuell die aufkopierte Set-Version (Originale liegen gesichert in .quendrel)."
        wrapMode: Text.WordWrap
        font.pointSize: Theme.pt(12.5)
        color: Theme.foreground
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
