import QtQuick
import Quendrel

// Placeholder until the mapping table itself lands: it takes the room the table will take.
Item {
    implicitHeight: 50
    implicitWidth: 50
}
