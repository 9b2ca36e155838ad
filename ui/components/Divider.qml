import QtQuick
import QtQuick.Layouts
import Quendrel

// A hairline; its user gives it its place, 1 px across.
Rectangle {
    color: Theme.hairline
    implicitWidth: 1
    implicitHeight: 1
}
