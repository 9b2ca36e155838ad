import QtQuick
import Quendrel

// "File mapping" with the note that saving applies changes to the active set at once. The heading
// always stays whole; the note takes what is left at the right end and is shortened when that is
// too little.
Item {
    id: header
    readonly property bool english: SettingsWindow.ui_english

    implicitWidth: heading.implicitWidth + 8 + note.implicitWidth
    implicitHeight: Math.max(heading.implicitHeight, note.implicitHeight)

    Text {
        textFormat: Text.PlainText
        id: heading
        objectName: "mappingHeading"
        height: header.height
        verticalAlignment: Text.AlignVCenter
        text: header.english ? "File mapping" : "Dateizuordnung"
        font.pointSize: Theme.pt(14)
        font.weight: Font.DemiBold
        color: Theme.foreground
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    MutedText {
        id: note
        objectName: "mappingHeaderNote"
        width: Math.max(0, Math.min(implicitWidth, header.width - heading.implicitWidth - 8))
        x: header.width - width
        height: header.height
        text: header.english ? "Changes to the active set are applied immediately on save."
                             : "Änderungen am aktiven Set werden beim Speichern direkt angewendet."
        font.pointSize: Theme.pt(11.5)
    }
}
