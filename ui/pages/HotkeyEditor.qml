import QtQuick
import QtQuick.Layouts
import Quendrel

// The selected set's hotkey: its keys as caps, or the prompt while it is being recorded, with the
// buttons to record, cancel or remove it, the keys that work during a recording, and the warning
// when the hotkey could not be registered. Caps that do not fit beside the buttons go on in a second
// line, so that every key stays in sight however narrow the window.
Rectangle {
    id: editor
    readonly property bool recording: SettingsWindow.hotkey_recording
    readonly property bool hasHotkey: SettingsWindow.hotkey_keys.count > 0
    function tr(german, english) { return SettingsWindow.ui_english ? english : german }

    implicitHeight: column.implicitHeight + 14
    radius: 6
    color: Theme.dark ? "#1f1f1f" : "#f7f7f7"
    border.width: recording ? 2 : 1
    border.color: recording ? Theme.accent : Theme.hairline

    ColumnLayout {
        id: column
        x: 10
        y: 7
        width: editor.width - 20
        spacing: 6

        RowLayout {
            objectName: "hotkeyRow"
            Layout.fillWidth: true
            Layout.preferredHeight: keyArea.Layout.preferredHeight
            Layout.fillHeight: false
            spacing: 8

            Text {
                textFormat: Text.PlainText
                objectName: "hotkeyLabel"
                Layout.preferredHeight: 28
                Layout.alignment: Qt.AlignTop
                text: "Hotkey"
                verticalAlignment: Text.AlignVCenter
                font.pointSize: Theme.pt(12.5)
                font.weight: Font.Medium
                color: Theme.muted_foreground
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item {
                id: keyArea
                objectName: "hotkeyKeyArea"
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                Layout.preferredHeight: Math.max(28, caps.height)
                Layout.alignment: Qt.AlignTop

                Loader {
                    width: keyArea.width
                    height: 28
                    active: editor.recording
                    sourceComponent: HotkeyRecordingPrompt { objectName: "hotkeyRecordingPrompt" }
                }
                Loader {
                    active: !editor.recording && !editor.hasHotkey
                    sourceComponent: MutedText {
                        objectName: "noHotkeyPlaceholder"
                        width: implicitWidth
                        height: 28
                        text: SettingsWindow.ui_english ? "No hotkey" : "Kein Hotkey"
                        font.pointSize: Theme.pt(12.5)
                    }
                }
                Loader {
                    id: caps
                    width: keyArea.width
                    active: !editor.recording && editor.hasHotkey
                    sourceComponent: Flow {
                        objectName: "keyCapChips"
                        spacing: 4

                        Repeater {
                            model: SettingsWindow.hotkey_keys
                            delegate: Row {
                                id: group
                                required property int index
                                required property string modelData
                                height: 28
                                spacing: 4

                                Loader {
                                    active: group.index > 0
                                    visible: active
                                    sourceComponent: Text {
                                        textFormat: Text.PlainText
                                        objectName: "keyCapSeparator"
                                        height: 28
                                        text: "+"
                                        verticalAlignment: Text.AlignVCenter
                                        font.pointSize: Theme.pt(11.5)
                                        color: Theme.alpha(Theme.foreground, 0.42)
                                        Accessible.role: Accessible.StaticText
                                        Accessible.name: text
                                    }
                                }
                                KeyCap {
                                    y: 2.5
                                    text: group.modelData
                                }
                            }
                        }
                    }
                }
            }
            FramedButton {
                objectName: "hotkeyRecordButton"
                Layout.alignment: Qt.AlignTop
                glyph: editor.recording ? "\uE711" : "\uE765"
                label: editor.recording ? editor.tr("Abbrechen", "Cancel")
                     : editor.hasHotkey ? editor.tr("Ändern", "Change")
                     : editor.tr("Aufnehmen", "Record")
                onClicked: {
                    if (SettingsWindow.hotkey_recording)
                        SettingsWindow.cancel_hotkey_capture()
                    else
                        SettingsWindow.start_hotkey_capture()
                }
            }
            Loader {
                Layout.alignment: Qt.AlignTop
                active: !editor.recording && editor.hasHotkey
                visible: active
                sourceComponent: FramedButton {
                    objectName: "removeHotkeyButton"
                    danger: true
                    glyph: "\uE74D"
                    hint: SettingsWindow.ui_english ? "Remove hotkey" : "Hotkey entfernen"
                    onClicked: SettingsWindow.clear_hotkey()
                }
            }
        }
        Loader {
            Layout.fillWidth: true
            active: editor.recording
            visible: active
            sourceComponent: Text {
                textFormat: Text.PlainText
                objectName: "hotkeyCaptureHint"
                text: SettingsWindow.ui_english
                      ? "Esc to cancel \u00B7 Backspace / Del to clear \u00B7 at least one modifier required"
                      : "Esc abbrechen \u00B7 Rücktaste / Entf entfernen \u00B7 mind. eine Zusatztaste"
                wrapMode: Text.WordWrap
                font.pointSize: Theme.pt(11.5)
                color: Theme.muted_foreground
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Loader {
            Layout.fillWidth: true
            active: SettingsWindow.hotkey_message !== ""
            visible: active
            sourceComponent: RowLayout {
                objectName: "hotkeyWarning"
                spacing: 6

                IconGlyph {
                    Layout.fillHeight: true
                    glyph: "\uE7BA"
                    size: 13
                    color: Theme.danger
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "hotkeyWarningText"
                    Layout.fillWidth: true
                    text: SettingsWindow.hotkey_message
                    wrapMode: Text.WordWrap
                    font.pointSize: Theme.pt(12)
                    color: Theme.danger
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }
}
