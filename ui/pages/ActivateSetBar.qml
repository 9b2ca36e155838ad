import QtQuick

// Placeholder until the activation bar itself lands: it takes the bar's height.
Item {
    implicitHeight: 30
}
