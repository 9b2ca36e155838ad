import QtQuick
import Quendrel

// The selected program's sets. Rows keep the full width; the scroll bar lies over their right
// edge. The list never scrolls by itself to the selected row.
ScrollingList {
    model: SettingsWindow.config_sets
    currentIndex: -1
    delegate: ConfigSetRow {
        width: ListView.view ? ListView.view.width : 0
    }
}
