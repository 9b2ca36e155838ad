import QtQuick
import Quendrel

// Placeholder until the activation bar itself lands: it takes the bar's height.
Item {
    implicitHeight: 30
}
