import QtQuick
import QtQuick.Layouts
import Quendrel

// The foot of the Config sets page: a hint whether choosing a set has switched anything yet, and
// the button that activates the selected set or applies it again.
RowLayout {
    id: bar
    objectName: "activateSetBar"
    readonly property bool english: SettingsWindow.ui_english
    readonly property bool active: SettingsWindow.selected_set_active

    // As high as its content; the column's spare height goes elsewhere.
    Layout.fillHeight: false
    spacing: 12

    IconGlyph {
        objectName: "activateHintGlyph"
        Layout.fillHeight: true
        glyph: "\uE946"
        size: 15
        color: Theme.muted_foreground
    }
    Text {
        textFormat: Text.PlainText
        objectName: "activateHint"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumWidth: 0
        text: bar.active
              ? (bar.english ? "This set is active. “Reapply” copies modified set files onto the originals again."
                             : "Dieses Set ist aktiv. „Erneut anwenden“ kopiert geänderte Set-Dateien nochmals auf die Originale.")
              : (bar.english ? "Selecting a set does not switch yet. Click “Activate this set” to switch files."
                             : "Auswahl schaltet noch nicht um. Erst mit „Dieses Set aktivieren“ werden die Dateiversionen gewechselt.")
        wrapMode: Text.WordWrap
        verticalAlignment: Text.AlignVCenter
        font.pointSize: Theme.pt(12)
        color: Theme.muted_foreground
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    // Keeps its full width in a narrow bar; the hint wraps instead.
    ActionButton {
        objectName: "activateSetButton"
        Layout.minimumWidth: implicitWidth
        Layout.preferredHeight: 36
        Layout.maximumHeight: 36
        Layout.alignment: Qt.AlignVCenter
        primary: true
        icon: "\uE8AB"
        text: bar.active ? (bar.english ? "Reapply" : "Erneut anwenden")
                         : (bar.english ? "Activate this set" : "Dieses Set aktivieren")
        onClicked: SettingsWindow.activate_set()
    }
}
