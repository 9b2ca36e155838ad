import QtQuick
import Quendrel

// Stands in for the mapping table while the program has no originals.
Item {
    MutedText {
        objectName: "mappingEmptyHintText"
        y: 4
        width: parent.width
        text: SettingsWindow.ui_english
              ? "No original files yet \u2013 add them in the \u201COriginal files\u201D tab."
              : "Noch keine Originaldateien \u2013 füge sie im Reiter \u201EOriginaldateien\u201C hinzu."
        verticalAlignment: Text.AlignTop
        wrapMode: Text.WordWrap
        maximumLineCount: undefined
        font.pointSize: Theme.pt(13)
    }
}
