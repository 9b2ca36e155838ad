import QtQuick
import QtQuick.Layouts
import Quendrel

// One set in the set list: active mark, name, hotkey and the "Active" badge. A click on the pill
// selects the set.
Item {
    id: row
    objectName: "configSetRow"
    required property int index
    required property string hotkey_text
    required property string name
    required property bool is_active
    required property bool hotkey_in_use
    readonly property bool selected: index === SettingsWindow.selected_set_index
    readonly property int rowHeight: hotkey_text === "" ? 44 : 56

    implicitHeight: rowHeight
    height: rowHeight

    Rectangle {
        id: pill
        objectName: "setRowPill"
        x: 6
        y: 2
        width: row.width - 12
        height: row.rowHeight - 4
        radius: 6
        color: row.selected ? Theme.alpha(Theme.accent, 0.15) : area.containsMouse ? Theme.hover_fill : "transparent"
        Accessible.role: Accessible.Button
        Accessible.name: row.name
        Accessible.selectable: true
        Accessible.selected: row.selected

        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: SettingsWindow.select_set(row.index)
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 10
            spacing: 8

            Item {
                Layout.preferredWidth: 16
                Layout.minimumWidth: 16
                Layout.maximumWidth: 16
                Layout.fillHeight: true

                Loader {
                    anchors.verticalCenter: parent.verticalCenter
                    active: row.is_active
                    sourceComponent: IconGlyph {
                        objectName: "activeMark"
                        width: 16
                        glyph: "\uEC61"
                        size: 15
                        color: Theme.success
                    }
                }
                Loader {
                    anchors.verticalCenter: parent.verticalCenter
                    active: !row.is_active
                    sourceComponent: Item {
                        width: 16
                        height: 16
                        Rectangle {
                            objectName: "inactiveMark"
                            x: 4
                            y: 4
                            width: 8
                            height: 8
                            radius: 4
                            color: Theme.alpha(Theme.foreground, 0.42)
                        }
                    }
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 1

                Text {
                    textFormat: Text.PlainText
                    objectName: "setName"
                    Layout.fillWidth: true
                    text: row.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pointSize: Theme.pt(13.5)
                    font.weight: row.selected ? Font.DemiBold : Font.Normal
                    color: Theme.foreground
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "setHotkey"
                    Layout.fillWidth: true
                    visible: row.hotkey_text !== ""
                    text: row.hotkey_text
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pointSize: Theme.pt(11.5)
                    font.weight: row.hotkey_in_use ? Font.Medium : Font.Normal
                    color: row.hotkey_in_use ? Theme.danger : Theme.muted_foreground
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Loader {
                Layout.alignment: Qt.AlignVCenter
                active: row.is_active
                visible: active
                sourceComponent: Badge {
                    objectName: "activeSetBadge"
                    kind: 1
                    text: SettingsWindow.ui_english ? "Active" : "Aktiv"
                }
            }
        }

        Rectangle {
            objectName: "setSelectionBar"
            x: 0
            width: 3
            height: row.selected ? row.rowHeight - 20 : 0
            y: (pill.height - height) / 2
            radius: 1.5
            color: Theme.accent
        }
    }
}
