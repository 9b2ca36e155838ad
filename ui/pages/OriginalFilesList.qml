import QtQuick
import Quendrel

// The selected program's originals; only the rows in view exist.
ScrollingList {
    model: SettingsWindow.original_files
    delegate: OriginalFileRow {
        width: ListView.view ? (ListView.view as ScrollingList).rowWidth : 0
    }
}
