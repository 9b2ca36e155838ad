import "../components"

// The selected set's mapping: one card per original target of the selected program, in the
// program's order, scrolling when they do not fit.
ScrollingList {
    id: table
    objectName: "fileMappingTable"
    model: settingsWindow.mapping_rows

    delegate: FileMappingRow {
        width: table.rowWidth
    }
}
