import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// A vertically scrolling list of rows; only the rows in view exist. The rows are 14 px narrower
// while the scroll bar shows.
ListView {
    id: list
    readonly property bool scrollBarShown: contentHeight > height
    readonly property real rowWidth: width - (scrollBarShown ? 14 : 0)

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    Layout.minimumWidth: 50
    Layout.minimumHeight: 50
    Layout.fillWidth: true
    Layout.fillHeight: true
    Accessible.role: Accessible.List

    ScrollBar.vertical: ScrollBar {
        width: 14
        policy: list.scrollBarShown ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }
}
