import QtQuick
import QtQuick.Layouts
import "../components"

// "File mapping" with the note that saving applies changes to the active set at once.
RowLayout {
    readonly property bool english: settingsWindow.ui_english
    spacing: 8

    Text {
        objectName: "mappingHeading"
        Layout.fillWidth: true
        Layout.minimumWidth: implicitWidth
        verticalAlignment: Text.AlignVCenter
        text: parent.english ? "File mapping" : "Dateizuordnung"
        font.pointSize: theme.pt(14)
        font.weight: Font.DemiBold
        color: theme.foreground
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    MutedText {
        objectName: "mappingHeaderNote"
        Layout.preferredWidth: implicitWidth
        Layout.minimumWidth: 0
        Layout.fillWidth: false
        text: parent.english ? "Changes to the active set are applied immediately on save."
                             : "Änderungen am aktiven Set werden beim Speichern direkt angewendet."
        font.pointSize: theme.pt(11.5)
    }
}
