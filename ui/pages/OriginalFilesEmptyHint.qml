import QtQuick
import Quendrel

// Stands in the card in place of the list while the program has no originals.
Item {
    implicitHeight: hint.implicitHeight + 28

    MutedText {
        id: hint
        objectName: "originalFilesEmptyHintText"
        x: 14
        y: 14
        width: parent.width - 28
        text: SettingsWindow.ui_english
              ? "No original files yet. Use the buttons above to pick the file(s) or folders the program reads."
              : "Noch keine Originaldateien. Wähle oben die Datei(en) oder Ordner, die das Programm tatsächlich liest."
        verticalAlignment: Text.AlignTop
        wrapMode: Text.WordWrap
        maximumLineCount: undefined
        font.pointSize: Theme.pt(13)
    }
}
