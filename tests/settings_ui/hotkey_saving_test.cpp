// What a recorded key does to the set, the registration, the status and the boxes.

#include <gtest/gtest.h>

#include "settings_ui/controller_fixture.h"
#include "settings_ui/hotkey_capture.h"
#include "settings_ui/key_combination.h"
#include "support/case_name.h"

namespace quendrel {
namespace {

using testing::ControllerFixture;
using testing::hotkey_id;

using testing::combination;

// Checks what on_captured_key does with one recorded key while set 4 ("Day") of program 1 is being
// recorded: the hotkey stored on the set, the status text, whether the recording ended, what the
// fake registry grabbed and which boxes appeared. SetUp releases every hotkey, so a grab seen
// afterwards must have come from the key handling. Each check looks for Night's "Strg+K", which
// shows that ending the recording registers the hotkeys again on every path: saving, refusing,
// cancelling and clearing. Each helper borrows the app state only for the length of its own call.
class HotkeySavingTest : public ::testing::Test, public ControllerFixture {
protected:
    // A recording of the Day set's hotkey is running.
    void SetUp() override {
        AppStateBorrow app(context.state);
        app->hotkey_capture = SetRef{1, 4};
        release_hotkeys(app->hotkey_registration);
    }

    // Only programs[0] is searched. A set without a hotkey and an unknown id both give nullopt, so
    // the nullopt checks cannot tell the two cases apart.
    std::optional<std::string> hotkey_of(Id set) {
        AppStateBorrow app(context.state);
        for (const ConfigSet& s : app->programs[0].sets) {
            if (s.id == set) return s.hotkey;
        }
        return std::nullopt;
    }
    std::string status() {
        AppStateBorrow app(context.state);
        return app->status.text;
    }
    bool recording() {
        AppStateBorrow app(context.state);
        return app->hotkey_capture.has_value();
    }
};

// name only labels the generated test through case_name. stored is the stored spelling and status
// is the English display spelling, and the two can differ.
struct RecordedCase {
    std::string name;
    CapturedKey key;
    std::string stored;
    std::string status;
};

class RecordedCombinationTest : public HotkeySavingTest, public ::testing::WithParamInterface<RecordedCase> {};

// After a successful save both the new hotkey and Night's existing Strg+K must be grabbed, and no
// box may appear.
TEST_P(RecordedCombinationTest, IsStoredInCanonicalForm) {
    on_captured_key(context, GetParam().key);
    EXPECT_EQ(hotkey_of(4), GetParam().stored);
    EXPECT_EQ(status(), GetParam().status);
    EXPECT_FALSE(recording());
    EXPECT_TRUE(fake_hotkeys->grabbed.contains(hotkey_id(GetParam().stored.c_str())));
    EXPECT_TRUE(fake_hotkeys->grabbed.contains(hotkey_id("Strg+K")));
    EXPECT_TRUE(boxes.shown.empty());
}

// The combination flags are in the order ctrl, alt, shift, win. Example: ("K", true, false, true,
// false) is stored as "Strg+Umschalt+K" but reported as "Ctrl+Shift+K". Across the cases the
// stored modifier order is Strg, Alt, Umschalt, Win.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordedCombinationTest,
    ::testing::Values(
        RecordedCase{"CtrlShiftK", combination("K", true, false, true, false), "Strg+Umschalt+K",
                     "Saved hotkey Ctrl+Shift+K for “Day”"},
        RecordedCase{"Win5", combination("5", false, false, false, true), "Win+5", "Saved hotkey Win+5 for “Day”"},
        RecordedCase{"AltWinF3", combination("F3", false, true, false, true), "Alt+Win+F3",
                     "Saved hotkey Alt+Win+F3 for “Day”"},
        RecordedCase{"CtrlAlt7", combination("7", true, true, false, false), "Strg+Alt+7",
                     "Saved hotkey Ctrl+Alt+7 for “Day”"},
        RecordedCase{"CtrlNum5", combination("Num5", true, false, false, false), "Strg+Num5",
                     "Saved hotkey Ctrl+Num5 for “Day”"},
        RecordedCase{"AltF4", combination("F4", false, true, false, false), "Alt+F4", "Saved hotkey Alt+F4 for “Day”"}),
    testing::case_name);

// Space is outside the key table. The recording still ends, Day stays without a hotkey and the old
// registrations come back.
TEST_F(HotkeySavingTest, AnUnsupportedKeyIsAnErrorAndChangesNothing) {
    on_captured_key(context, combination("Space", true, false, false, false));
    EXPECT_EQ(hotkey_of(4), std::nullopt);
    EXPECT_FALSE(recording());
    EXPECT_TRUE(fake_hotkeys->grabbed.contains(hotkey_id("Strg+K")));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].level, BoxLevel::Error);
    EXPECT_EQ(boxes.shown[0].text,
              "This key is not supported. Allowed keys are A–Z, 0–9, F1–F24 and Num0–Num9.");
}

// Ctrl+K already belongs to Night (set 3), so recording it for Day is refused and Night keeps it.
TEST_F(HotkeySavingTest, AHotkeyOfAnotherSetIsRefused) {
    on_captured_key(context, combination("K", true, false, false, false));
    EXPECT_EQ(hotkey_of(4), std::nullopt);
    EXPECT_EQ(hotkey_of(3), "Strg+K");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Ctrl+K is already assigned to “Editor” / “Night”.");
    EXPECT_TRUE(fake_hotkeys->grabbed.contains(hotkey_id("Strg+K")));
}

// Day starts with Alt+1 and the fake registry reports Alt+2 as taken. The failed grab leaves Alt+1
// stored and grabbed, and the status stays "Ready".
TEST_F(HotkeySavingTest, AHotkeyHeldByAnotherProgramKeepsTheOldOne) {
    {
        AppStateBorrow app(context.state);
        // sets[2] is Day, id 4, which is why hotkey_of(4) reads "Alt+1" afterwards.
        app->programs[0].sets[2].hotkey = "Alt+1";
    }
    fake_hotkeys->taken.insert(hotkey_id("Alt+2"));
    on_captured_key(context, combination("2", false, true, false, false));
    EXPECT_EQ(hotkey_of(4), "Alt+1");
    EXPECT_EQ(status(), "Ready");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Alt+2 is already in use by another program.");
    EXPECT_TRUE(fake_hotkeys->grabbed.contains(hotkey_id("Alt+1")));
}

// Recording Night's own hotkey is not counted as a clash with itself.
TEST_F(HotkeySavingTest, RecordingTheSameHotkeyAgainSavesIt) {
    {
        AppStateBorrow app(context.state);
        app->hotkey_capture = SetRef{1, 3};
    }
    on_captured_key(context, combination("K", true, false, false, false));
    EXPECT_EQ(hotkey_of(3), "Strg+K");
    EXPECT_EQ(status(), "Saved hotkey Ctrl+K for “Night”");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(HotkeySavingTest, EscapeEndsTheRecordingQuietly) {
    on_captured_key(context, CapturedKey{CapturedKey::Kind::Cancel});
    EXPECT_FALSE(recording());
    EXPECT_EQ(status(), "Ready");
    EXPECT_TRUE(fake_hotkeys->grabbed.contains(hotkey_id("Strg+K")));
    EXPECT_TRUE(boxes.shown.empty());
}

// After Night loses Strg+K no set has a hotkey left, so nothing may be grabbed.
TEST_F(HotkeySavingTest, BackspaceRemovesTheHotkey) {
    {
        AppStateBorrow app(context.state);
        app->hotkey_capture = SetRef{1, 3};
    }
    on_captured_key(context, CapturedKey{CapturedKey::Kind::Clear});
    EXPECT_EQ(hotkey_of(3), std::nullopt);
    EXPECT_EQ(status(), "Removed hotkey from “Night”");
    EXPECT_TRUE(fake_hotkeys->grabbed.empty());
}

TEST_F(HotkeySavingTest, ASetDeletedDuringTheRecordingIsNotFound) {
    {
        AppStateBorrow app(context.state);
        // The last set is Day, the set being recorded, so the reference held by the recording no
        // longer resolves.
        app->programs[0].sets.pop_back();
    }
    on_captured_key(context, combination("J", true, false, false, false));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Config set not found.");
    EXPECT_TRUE(fake_hotkeys->grabbed.contains(hotkey_id("Strg+K")));
}

TEST_F(HotkeySavingTest, AKeyAfterTheRecordingEndedIsDropped) {
    {
        AppStateBorrow app(context.state);
        // With the recording already ended, the later key must neither store anything nor show a
        // box.
        end_hotkey_capture(core.language(), *app);
    }
    on_captured_key(context, combination("J", true, false, false, false));
    EXPECT_EQ(hotkey_of(4), std::nullopt);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(HotkeySavingTest, GermanTextsWhenTheLanguageIsGerman) {
    core.text_language->choose(UiLanguage::German);
    on_captured_key(context, combination("K", true, false, true, false));
    EXPECT_EQ(status(), "Hotkey Strg+Umschalt+K für „Day“ gespeichert");
}

}  // namespace
}  // namespace quendrel
