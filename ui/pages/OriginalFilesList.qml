import Quendrel

// The selected program's originals; only the rows in view exist.
ScrollingList {
    id: list
    model: SettingsWindow.original_files
    delegate: OriginalFileRow {
        width: list.rowWidth
    }
}
