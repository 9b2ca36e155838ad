import QtQuick
import Quendrel

// The selected set's mapping: one card per original target of the selected program, in the
// program's order, scrolling when they do not fit.
ScrollingList {
    objectName: "fileMappingTable"
    model: SettingsWindow.mapping_rows

    delegate: FileMappingRow {
        width: ListView.view ? (ListView.view as ScrollingList).rowWidth : 0
    }
}
