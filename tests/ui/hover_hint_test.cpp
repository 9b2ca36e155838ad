/*
 * Checks the shared hover hint that a control writes while it is under the pointer, and which the
 * status bar shows in place of the status text. Tests cover the swap back to the status when the
 * pointer leaves and moving straight from one control to another. They also cover a control with
 * no hint and controls that close or are disabled under the pointer.
 */
#include <gtest/gtest.h>

#include "ui/window_test_support.h"

namespace quendrel::test {
namespace {

// The glyph the status bar must show while a hint is up.
constexpr char16_t info_glyph = 0xE946;

// The status is first set to a failure, so the test sees text, glyph and colours swap for the hint
// and come back once the pointer leaves.
TEST(HoverHint, TheStatusBarShowsTheHintOfTheControlUnderThePointerAndThenTheStatusAgain) {
    WindowUnderTest ui;
    ui.window().set_ui_english(true);
    ui.window().set_status_text("Could not save");
    ui.window().set_status_ok(false);
    ui.settle();
    QQuickItem* message = ui.item("statusMessage");
    QQuickItem* glyph = ui.item("statusGlyph");

    ui.hover(ui.item("helpButton"));
    EXPECT_EQ(text_of(message), "Open offline help in browser");
    EXPECT_EQ(glyph->property("glyph").toString(), QString(QChar(info_glyph)));
    EXPECT_EQ(colour_of(glyph), ui.theme().muted_foreground());
    EXPECT_EQ(colour_of(message), ui.theme().muted_foreground());

    ui.hover_at(QPointF(600, 300));
    EXPECT_EQ(ui.hover_hint().text(), "");
    EXPECT_EQ(text_of(message), "Could not save");
    EXPECT_EQ(glyph->property("glyph").toString(), QString(QChar(0xE7BA)));
    EXPECT_EQ(colour_of(glyph), ui.theme().danger());
}

struct HandOver {
    const char* from;
    const char* to;
    const char* expected;
};

void PrintTo(const HandOver& h, std::ostream* os) { *os << h.from << " to " << h.to; }

class HoverHintHandOver : public testing::TestWithParam<HandOver> {};

// Moving straight from one control to the next: the first one's leaving must not clear the hint
// the second one has already written.
TEST_P(HoverHintHandOver, LeavesTheSecondControlsHint) {
    WindowUnderTest ui;
    ui.window().set_ui_english(true);
    ui.settle();
    ui.hover(ui.item(GetParam().from));
    ui.hover(ui.item(GetParam().to));
    EXPECT_EQ(ui.hover_hint().text(), GetParam().expected);
    EXPECT_EQ(text_of(ui.item("statusMessage")), GetParam().expected);
}

// Two neighbouring segments, two buttons, and a segment followed by a button.
INSTANTIATE_TEST_SUITE_P(Controls, HoverHintHandOver,
                         testing::Values(HandOver{"languageSegment1", "languageSegment2", "English"},
                                         HandOver{"helpButton", "aboutButton", "About Quendrel & Licenses"},
                                         HandOver{"languageSegment0", "addProgramButton", "Add new program"}));

// The hint is written directly; hovering a control that has no hint of its own must not clear it.
TEST(HoverHint, AControlWithoutHintLeavesTheHintAlone) {
    WindowUnderTest ui;
    ui.hover_hint().set_text("written by another control");
    ui.hover(ui.item("quickGuideButton"));
    EXPECT_EQ(ui.hover_hint().text(), "written by another control");
}

// Closing the dialog removes its close button from under the pointer; the hint clears and the
// status shows its German default again.
TEST(HoverHint, ADialogClosedUnderThePointerGivesUpItsCloseButtonsHint) {
    WindowUnderTest ui;
    ui.window().set_program_dialog_open(true);
    ui.settle();
    ui.hover(ui.item("dialogCloseButton"));
    EXPECT_EQ(ui.hover_hint().text(), "Schließen (Esc)");
    ui.window().set_program_dialog_open(false);
    ui.settle();
    EXPECT_EQ(ui.hover_hint().text(), "");
    EXPECT_EQ(text_of(ui.item("statusMessage")), "Bereit");
}

// Disabling the button while it is hovered, without moving the pointer, must clear its hint.
TEST(HoverHint, AControlDisabledUnderThePointerGivesUpItsHint) {
    WindowUnderTest ui;
    QQuickItem* button = ui.item("helpButton");
    ui.hover(button);
    ASSERT_EQ(ui.hover_hint().text(), "Offline-Hilfe im Browser öffnen");
    button->setEnabled(false);
    ui.settle();
    EXPECT_EQ(ui.hover_hint().text(), "");
}

}  // namespace
}  // namespace quendrel::test
