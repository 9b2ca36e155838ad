import QtQuick
import QtQuick.Layouts

// A hairline; its user gives it its place, 1 px across.
Rectangle {
    color: theme.hairline
    implicitWidth: 1
    implicitHeight: 1
}
