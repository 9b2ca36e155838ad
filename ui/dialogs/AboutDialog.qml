import QtQuick
import QtQuick.Layouts
import Quendrel

// The program's name, version and licences, with the freeware note and two links.
DialogOverlay {
    id: dialog
    objectName: "aboutDialog"
    title: dialog.english ? "About Quendrel" : "Über Quendrel"
    maximumCardWidth: 500
    contentHeight: body.implicitHeight + 40
    onEscapePressed: SettingsWindow.close_about()

    readonly property bool english: SettingsWindow.ui_english
    readonly property string donationUrl: "https://www.buymeacoffee.com/quendrel"
    readonly property string webPageUrl: "https://quendrel.org/"
    readonly property color boxColour: Theme.rgba(Theme.dark ? "#1f1f1f" : "#f7f7f7")

    ColumnLayout {
        id: body
        x: 20
        y: 20
        width: parent.width - 40
        height: parent.height - 40
        spacing: 14

        DialogHeader {
            Layout.fillWidth: true
            Layout.minimumHeight: 28
            title: dialog.title
            onCloseClicked: SettingsWindow.close_about()
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AppLogo {
                Layout.preferredWidth: 42
                Layout.preferredHeight: 42
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 2
                Text {
                    textFormat: Text.PlainText
                    objectName: "aboutProductName"
                    text: "Quendrel"
                    font.pointSize: Theme.pt(17)
                    font.weight: Font.DemiBold
                    color: Theme.foreground
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                MutedText {
                    objectName: "aboutVersion"
                    Layout.fillWidth: true
                    // One line in both languages, the maker's name included.
                    text: "Version " + SettingsWindow.version_text + " \u00b7 \u00a9 2026 The Quendrel developers"
                    font.pointSize: Theme.pt(12)
                }
            }
        }

        Rectangle {
            objectName: "aboutNoteBox"
            Layout.fillWidth: true
            Layout.preferredHeight: noteColumn.implicitHeight + 24
            radius: 7
            color: dialog.boxColour
            border.width: 1
            border.color: Theme.hairline

            ColumnLayout {
                id: noteColumn
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 10
                Text {
                    textFormat: Text.PlainText
                    objectName: "aboutNote"
                    Layout.fillWidth: true
                    text: dialog.english ? "Quendrel is freeware." : "Quendrel ist Freeware."
                    wrapMode: Text.WordWrap
                    font.pointSize: Theme.pt(12.5)
                    color: Theme.muted_foreground
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                RowLayout {
                    spacing: 8
                    DialogButton {
                        objectName: "aboutDonationLink"
                        look: "accent"
                        glyph: "\uEB51"
                        text: "Buy Me a Coffee"
                        hint: dialog.donationUrl
                        onClicked: SettingsWindow.open_url(dialog.donationUrl)
                    }
                    DialogButton {
                        objectName: "aboutWebPageLink"
                        glyph: "\uE774"
                        text: "quendrel.org"
                        hint: dialog.webPageUrl
                        onClicked: SettingsWindow.open_url(dialog.webPageUrl)
                    }
                }
            }
        }

        Rectangle {
            objectName: "aboutBadgeBox"
            Layout.fillWidth: true
            Layout.preferredHeight: toolkitBadge.implicitHeight + 20
            radius: 7
            color: dialog.boxColour
            border.width: 1
            border.color: Theme.hairline

            ToolkitBadge {
                id: toolkitBadge
                anchors.centerIn: parent
            }
        }

        Divider {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            DialogButton {
                objectName: "aboutLicenseButton"
                glyph: "\uE8A5"
                text: dialog.english ? "License" : "Lizenz"
                hint: dialog.english ? "Open Quendrel Freeware License (LICENSE.txt)"
                                     : "Quendrel-Freeware-Lizenz öffnen (LICENSE.txt)"
                onClicked: SettingsWindow.open_license()
            }
            DialogButton {
                objectName: "aboutNoticesButton"
                glyph: "\uE8A5"
                text: dialog.english ? "Third-party licenses" : "Drittanbieter-Lizenzen"
                hint: dialog.english ? "Open third-party open-source notices (THIRD-PARTY-LICENSES.txt)"
                                     : "Open-Source-Lizenzen von Drittanbietern öffnen (THIRD-PARTY-LICENSES.txt)"
                onClicked: SettingsWindow.open_third_party_licenses()
            }
            Item { Layout.fillWidth: true }
            DialogButton {
                objectName: "aboutFooterCloseButton"
                buttonHeight: 30
                text: dialog.english ? "Close" : "Schließen"
                onClicked: SettingsWindow.close_about()
            }
        }
    }
}
