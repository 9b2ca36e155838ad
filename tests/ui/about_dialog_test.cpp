/*
 * Drives the about dialog of a SettingsWindow through WindowUnderTest, always opening it first
 * with the OpenAbout helper. A parameterised suite walks about_buttons in German and English and
 * checks two things for each button: hovering writes its hint, and a click plus an accessible
 * press each fire exactly the one matching signal. Other tests check the version line, the
 * translated texts, the logo pixels, and that keys stay inside the dialog. A last suite checks the
 * card's geometry at three window sizes. Signals are watched with QSignalSpy on the window, and
 * ui.settle() follows each property change so bindings have run before anything is read.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QQuickItemGrabResult>
#include <QSignalSpy>

#include "ui/window_test_support.h"

namespace quendrel::test {
namespace {

// Holds a window of the given size with the about dialog already open, German unless asked
// otherwise and version text 1.2.3.
class OpenAbout {
public:
    explicit OpenAbout(bool english = false, int width = 1040, int height = 700) : ui(width, height) {
        ui.window().set_ui_english(english);
        ui.window().set_version_text("1.2.3");
        ui.window().set_about_open(true);
        // Settling lets the opened dialog finish its bindings and layout before a test reads or
        // clicks anything.
        ui.settle();
    }
    WindowUnderTest ui;
};

// The one signal a button is expected to emit; the test maps each value to its own QSignalSpy.
enum class Invokes { CloseAbout, OpenUrl, OpenLicense, OpenNotices };

// One row of the parameterised button test: the item's object name, the signal it must emit and
// the hover hint expected per language.
struct AboutButton {
    const char* button;
    Invokes invokes;
    const char* german_hint;  // "" where the button has none; the address for the links
    const char* english_hint;
};

// Names each case by its object name in gtest output.
void PrintTo(const AboutButton& b, std::ostream* os) { *os << b.button; }

// The two link rows carry null hints because the test checks a link's hint only for an https
// prefix; the footer close button must write an empty hint.
const AboutButton about_buttons[] = {
    {"dialogCloseButton", Invokes::CloseAbout, "Schließen (Esc)", "Close (Esc)"},
    {"aboutDonationLink", Invokes::OpenUrl, nullptr, nullptr},
    {"aboutWebPageLink", Invokes::OpenUrl, nullptr, nullptr},
    {"aboutLicenseButton", Invokes::OpenLicense, "Quendrel-Freeware-Lizenz öffnen (LICENSE.txt)",
     "Open Quendrel Freeware License (LICENSE.txt)"},
    {"aboutNoticesButton", Invokes::OpenNotices,
     "Open-Source-Lizenzen von Drittanbietern öffnen (THIRD-PARTY-LICENSES.txt)",
     "Open third-party open-source notices (THIRD-PARTY-LICENSES.txt)"},
    {"aboutFooterCloseButton", Invokes::CloseAbout, "", ""},
};

class AboutButtons : public testing::TestWithParam<AboutButton> {};

TEST_P(AboutButtons, ClickAndDefaultActionInvokeOneCallbackAndHoverWritesTheHint) {
    const AboutButton& b = GetParam();
    // Each language gets its own freshly opened window, so all four spies start at zero.
    for (bool english : {false, true}) {
        OpenAbout open(english);
        WindowUnderTest& ui = open.ui;
        QSignalSpy closes(&ui.window(), &SettingsWindow::close_about);
        QSignalSpy urls(&ui.window(), &SettingsWindow::open_url);
        QSignalSpy licenses(&ui.window(), &SettingsWindow::open_license);
        QSignalSpy notices(&ui.window(), &SettingsWindow::open_third_party_licenses);
        QQuickItem* button = ui.item(b.button);

        // Clearing the hint first makes sure the value read after hovering was written by this
        // button.
        ui.hover_hint().set_text("");
        ui.hover(button);
        const QString hint = ui.hover_hint().text();
        if (b.invokes == Invokes::OpenUrl) {
            EXPECT_TRUE(hint.startsWith("https://")) << hint.toStdString();
        } else {
            EXPECT_EQ(hint, QString::fromUtf8(english ? b.english_hint : b.german_hint));
        }
        // The click and the accessible press below should each fire the same callback once, so the
        // expected count for the button's own signal is 2 and every other count is 0.
        ui.click(button);
        QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        ui.settle();

        EXPECT_EQ(closes.count(), b.invokes == Invokes::CloseAbout ? 2 : 0);
        EXPECT_EQ(licenses.count(), b.invokes == Invokes::OpenLicense ? 2 : 0);
        EXPECT_EQ(notices.count(), b.invokes == Invokes::OpenNotices ? 2 : 0);
        // Stops the case on a wrong count, so the URL comparison below only runs over the two
        // expected emissions.
        ASSERT_EQ(urls.count(), b.invokes == Invokes::OpenUrl ? 2 : 0);
        // Each opened URL must equal the hint shown on hover, so a link opens the address it
        // displays.
        for (const QList<QVariant>& url : urls) EXPECT_EQ(url.first().toString(), hint);
        EXPECT_NE(ui.find("aboutDialog"), nullptr);  // only the controller closes it
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, AboutButtons, testing::ValuesIn(about_buttons));

TEST(AboutDialog, TheTwoLinksLeadToDifferentSecureAddresses) {
    OpenAbout open;
    // Both addresses are read from the items' hint property, the same text hovering shows.
    const QString donation = open.ui.item("aboutDonationLink")->property("hint").toString();
    const QString web = open.ui.item("aboutWebPageLink")->property("hint").toString();
    EXPECT_TRUE(donation.startsWith("https://"));
    EXPECT_TRUE(web.startsWith("https://"));
    EXPECT_NE(donation, web);
    // The web link is labelled with the web page's domain.
    EXPECT_TRUE(web.contains(open.ui.item("aboutWebPageLink")->property("text").toString()));
}

TEST(AboutDialog, ShowsTheVersionWithTheCopyrightAndTheFreewareNoteInBothLanguages) {
    OpenAbout open;
    WindowUnderTest& ui = open.ui;
    const QString version = text_of(ui.item("aboutVersion"));
    EXPECT_TRUE(version.startsWith("Version 1.2.3 · ©")) << version.toStdString();
    // The version line is the same in both languages.
    ui.window().set_ui_english(true);
    ui.settle();
    // Switching to English must leave the version line character for character the same.
    EXPECT_EQ(text_of(ui.item("aboutVersion")), version);
    ui.window().set_ui_english(false);
    ui.settle();
    // With an empty version text the line keeps its fixed parts, leaving two spaces between
    // "Version" and the separator.
    ui.window().set_version_text("");
    ui.settle();
    EXPECT_TRUE(text_of(ui.item("aboutVersion")).startsWith("Version  · ©"));

    EXPECT_EQ(text_of(ui.item("aboutNote")), "Quendrel ist Freeware.");
    EXPECT_EQ(text_of(ui.item("dialogTitle")), "Über Quendrel");
    ui.window().set_ui_english(true);
    ui.settle();
    EXPECT_EQ(text_of(ui.item("aboutNote")), "Quendrel is freeware.");
    EXPECT_EQ(text_of(ui.item("dialogTitle")), "About Quendrel");
    EXPECT_EQ(text_of(ui.item("aboutProductName")), "Quendrel");
    EXPECT_EQ(text_of(ui.item("aboutDonationLink")), "Buy Me a Coffee");
    EXPECT_EQ(text_of(ui.item("aboutFooterCloseButton")), "Close");
}

TEST(AboutDialog, DrawsTheProgramsOwnIconAsItsLogo) {
    OpenAbout open;
    // Searches for the logo only under aboutDialog.
    QQuickItem* logo = open.ui.item("appLogo", open.ui.item("aboutDialog"));
    EXPECT_EQ(logo->property("status").toInt(), 1);  // Image.Ready: the image was found and read
    EXPECT_EQ(logo->size(), QSizeF(42, 42));
    // Opaque blue in the middle, as the icon is drawn.
    const QImage shown = open.ui.quick_window()->grabWindow();
    // Samples the logo at (21, 4) in its own coordinates, the horizontal middle of the 42 px image
    // and 4 px below its top, mapped to a pixel of the grabbed window.
    const QColor middle = shown.pixelColor(logo->mapToScene(QPointF(21, 4)).toPoint());
    EXPECT_GT(middle.blue(), 150);
    EXPECT_LT(middle.red(), 100);
}

TEST(AboutDialog, EscapeClosesItRightAfterOpeningAndKeysNeverReachTheWindowBelow) {
    OpenAbout open;
    WindowUnderTest& ui = open.ui;
    QSignalSpy closes(&ui.window(), &SettingsWindow::close_about);
    QSignalSpy toggles(&ui.window(), &SettingsWindow::autostart_toggled);
    QQuickItem* box = ui.item("autostartCheckBox");
    // Space, Return, Tab and Backtab would toggle the autostart box or move focus to it if they
    // reached the window below; the box must stay unchecked and emit nothing.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Space, Qt::Key_Backtab, Qt::Key_Space}) {
        ui.key(key);
    }
    EXPECT_FALSE(box->property("checked").toBool());
    EXPECT_EQ(toggles.count(), 0);
    // Escape works with no click beforehand and closes exactly once.
    ui.key(Qt::Key_Escape);
    EXPECT_EQ(closes.count(), 1);
}

TEST(AboutDialog, AClickOnALinkKeepsTheFocusWhereItWasAndAClickOnTheCardTakesItBack) {
    OpenAbout open;
    WindowUnderTest& ui = open.ui;
    QSignalSpy closes(&ui.window(), &SettingsWindow::close_about);
    ui.click(ui.item("aboutLicenseButton"));
    ui.click(ui.item("aboutNote"));
    ui.click(ui.item("toolkitBadge"));
    // After clicks on a link button, the note text and a badge, Escape still reaches the dialog
    // and closes it exactly once.
    ui.key(Qt::Key_Escape);
    EXPECT_EQ(closes.count(), 1);
}

// Window size and the card rectangle expected in scene coordinates.
struct AboutCardCase {
    int width, height;
    QRectF card;  // a zero height: as high as its content
};

void PrintTo(const AboutCardCase& c, std::ostream* os) { *os << c.width << 'x' << c.height; }

class AboutCard : public testing::TestWithParam<AboutCardCase> {};

TEST_P(AboutCard, IsCentredAtMostFiveHundredWideAndFortyPixelsShortOfALowWindow) {
    const AboutCardCase& c = GetParam();
    OpenAbout open(false, c.width, c.height);
    WindowUnderTest& ui = open.ui;
    const QRectF card = expect_centred_card(ui, c.card);
    // Only a card as high as its content gets the footer check; in the 300 px window the card's
    // height is fixed instead.
    if (c.card.height() == 0) {
        // The footer closes the column, 20 px above the card's edge.
        EXPECT_NEAR(scene_rect(ui.item("aboutFooterCloseButton")).bottom(), card.bottom() - 20, 1);
    }
    // The note wraps inside its box: 12 px in from the box, which is as wide as the column.
    const QRectF box = scene_rect(ui.item("aboutNoteBox"));
    // For a 500 px card the box is 500 - 40 = 460 wide and the note inside it 460 - 24 = 436.
    EXPECT_EQ(box.width(), card.width() - 40);
    EXPECT_EQ(scene_rect(ui.item("aboutNote")).width(), box.width() - 24);
}

// Widths 880 and 1600 centre a 500 px card at (880 - 500) / 2 = 190 and (1600 - 500) / 2 = 550; in
// a window 300 high the card is 300 - 40 = 260 high, starting 20 from the top.
INSTANTIATE_TEST_SUITE_P(Sizes, AboutCard,
                         testing::Values(AboutCardCase{880, 560, {190, 0, 500, 0}},
                                         AboutCardCase{1600, 1000, {550, 0, 500, 0}},
                                         AboutCardCase{880, 300, {190, 20, 500, 260}}));

}  // namespace
}  // namespace quendrel::test
