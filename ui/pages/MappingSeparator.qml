import QtQuick.Layouts
import Quendrel

// The line between the file-mapping table and the activation bar.
Divider {
    objectName: "mappingSeparator"
    Layout.minimumHeight: 1
    Layout.maximumHeight: 1
    Layout.preferredHeight: 1
}
