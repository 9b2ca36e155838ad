/*
 * Checks how register_hotkeys turns each config set's hotkey text into either a grabbed
 * combination or a conflict entry keyed by set id, and how release_hotkeys undoes that. Every test
 * runs against FakeHotkeys, which the fixture hands to registration.facility while keeping a raw
 * pointer to inspect afterwards. Conflicts are compared whole, so each case also proves which sets
 * get no entry. registration.owners maps a combination id to the program and set holding it, and
 * registration.registered holds what was grabbed.
 */
#include "tray/hotkey_registration.h"

#include <gtest/gtest.h>

#include <set>

#include "base/ui_language.h"
#include "tray/hotkey_text.h"
#include "tray/tray_fixtures.h"

namespace quendrel {
namespace {

using testing::make_program;
using testing::make_set;

// Grabs in memory; combinations in `taken` belong to another program.
class FakeHotkeys : public GlobalHotkeys {
public:
    // Refuses a combination that another program holds or that this fake already holds, so a
    // second grab of the same id fails the way a real duplicate would.
    bool grab(const HotkeyCombination& combination) override {
        if (taken.contains(combination.id) || grabbed.contains(combination.id)) return false;
        grabbed.insert(combination.id);
        return true;
    }
    // Each call is logged before the outcome is decided, so releases also counts failed attempts;
    // an id in failing_release reports failure and stays in grabbed.
    bool release(std::uint32_t id) override {
        releases.push_back(id);
        if (failing_release.contains(id)) return false;
        return grabbed.erase(id) > 0;
    }

    std::set<std::uint32_t> grabbed;
    std::set<std::uint32_t> taken;
    std::set<std::uint32_t> failing_release;
    std::vector<std::uint32_t> releases;
};

// Only for text that parses; value() on refused text yields no id.
std::uint32_t id_of(const char* text) { return parse_hotkey(UiLanguage::English, text).value().id; }

class HotkeyRegistrationTest : public ::testing::Test {
protected:
    // The raw pointer stays valid because registration owns the fake for the whole test.
    void SetUp() override {
        auto owned = std::make_unique<FakeHotkeys>();
        fake = owned.get();
        registration.facility = std::move(owned);
    }
    HotkeyRegistration registration;
    FakeHotkeys* fake = nullptr;
};

// "Strg+K" and "ctrl+k" parse to one id, so the set met first (program 1, set 3) keeps it and set
// 5 gets AssignedElsewhere with its own spelling; conflict_text formats that spelling and keeps
// the key's lower-case k.
TEST_F(HotkeyRegistrationTest, EarlierSetKeepsACombinationSpeltTwice) {
    const std::vector<Program> programs = {
        make_program(1, "A", {make_set(2, "Default"), make_set(3, "One", "Strg+K")}),
        make_program(4, "B", {make_set(5, "Default", "ctrl+k"), make_set(6, "Two", "Alt+1")})};
    const HotkeyConflicts conflicts = register_hotkeys(registration, programs);
    EXPECT_EQ(conflicts, (HotkeyConflicts{{5, {HotkeyConflict::Reason::AssignedElsewhere, "ctrl+k"}}}));
    EXPECT_EQ(conflict_text(UiLanguage::English, conflicts.at(5)), "Ctrl+k is already assigned to another config set.");
    EXPECT_EQ(fake->grabbed, (std::set<std::uint32_t>{id_of("Strg+K"), id_of("Alt+1")}));
    EXPECT_EQ(registration.owners.at(id_of("Strg+K")), (SetRef{1, 3}));
    EXPECT_EQ(registration.owners.at(id_of("Alt+1")), (SetRef{4, 6}));
    EXPECT_EQ(registration.registered.size(), 2u);
}

// A parse failure is reported with the parser's own message and does not stop the walk, so set 3
// is still grabbed.
TEST_F(HotkeyRegistrationTest, UnparsableTextGetsItsParseErrorAndTheNextSetGoesOn) {
    const std::vector<Program> programs = {
        make_program(1, "A", {make_set(2, "Default", "Strg+Esc"), make_set(3, "One", "Strg+1")})};
    const HotkeyConflicts conflicts = register_hotkeys(registration, programs);
    EXPECT_EQ(conflicts, (HotkeyConflicts{{2, {HotkeyConflict::Reason::Unreadable, "Strg+Esc"}}}));
    EXPECT_EQ(conflict_text(UiLanguage::English, conflicts.at(2)),
              parse_hotkey(UiLanguage::English, "Strg+Esc").error());
    EXPECT_NE(conflict_text(UiLanguage::English, conflicts.at(2)).find("Esc"), std::string::npos);
    EXPECT_EQ(fake->grabbed, (std::set<std::uint32_t>{id_of("Strg+1")}));
}

// The second set also fails on the taken combination instead of being marked AssignedElsewhere,
// because the first set never became an owner.
TEST_F(HotkeyRegistrationTest, CombinationHeldElsewhereFailsForEverySetNamingIt) {
    fake->taken.insert(id_of("Alt+F5"));
    const std::vector<Program> programs = {
        make_program(1, "A", {make_set(2, "Default", "Alt+F5"), make_set(3, "One", "alt+f5")})};
    const HotkeyConflicts conflicts = register_hotkeys(registration, programs);
    EXPECT_EQ(conflicts, (HotkeyConflicts{{2, {HotkeyConflict::Reason::HeldByAnotherProgram, "Alt+F5"}},
                                          {3, {HotkeyConflict::Reason::HeldByAnotherProgram, "alt+f5"}}}));
    EXPECT_TRUE(registration.owners.empty());
    // Worded in the language of the moment it is shown, not of the moment it was registered.
    EXPECT_EQ(conflict_text(UiLanguage::German, conflicts.at(2)),
              "Alt+F5 ist bereits durch ein anderes Programm belegt.");
    EXPECT_EQ(conflict_text(UiLanguage::German, conflicts.at(3)),
              "Alt+f5 ist bereits durch ein anderes Programm belegt.");
}

// The second call releases what the first grabbed before grabbing again, so the only release is
// Strg+Q; Win+Q was never grabbed and set 7 has no hotkey, so neither of those is released.
TEST_F(HotkeyRegistrationTest, RegisteringAgainGivesTheSameResult) {
    fake->taken.insert(id_of("Win+Q"));
    const std::vector<Program> programs = {
        make_program(1, "A", {make_set(2, "Default", "Strg+Q"), make_set(3, "One", "Win+Q"), make_set(7, "Two")})};
    const HotkeyConflicts first = register_hotkeys(registration, programs);
    const std::set<std::uint32_t> grabbed = fake->grabbed;
    EXPECT_EQ(register_hotkeys(registration, programs), first);
    EXPECT_EQ(fake->grabbed, grabbed);
    EXPECT_EQ(fake->releases, std::vector<std::uint32_t>{id_of("Strg+Q")});
}

// The failing release leaves Strg+1 held in the fake, yet the other two are still tried and the
// registration forgets all three.
TEST_F(HotkeyRegistrationTest, EveryGrabIsReleasedEvenWhenOneReleaseFails) {
    const std::vector<Program> programs = {
        make_program(1, "A", {make_set(2, "Default", "Strg+1"), make_set(3, "One", "Strg+2"),
                              make_set(4, "Two", "Strg+3")})};
    register_hotkeys(registration, programs);
    fake->failing_release.insert(id_of("Strg+1"));
    release_hotkeys(registration);
    EXPECT_EQ(fake->grabbed, std::set<std::uint32_t>{id_of("Strg+1")});
    EXPECT_EQ(fake->releases.size(), 3u);
    EXPECT_TRUE(registration.registered.empty());
    EXPECT_TRUE(registration.owners.empty());
}

// With no facility set, even an unparsable hotkey yields no conflict entry.
TEST(HotkeyRegistrationWithoutFacility, RegistersNothingAndReportsNothing) {
    HotkeyRegistration registration;
    const std::vector<Program> programs = {make_program(1, "A", {make_set(2, "Default", "Strg+Esc")})};
    EXPECT_TRUE(register_hotkeys(registration, programs).empty());
    EXPECT_TRUE(registration.owners.empty());
}

}  // namespace
}  // namespace quendrel
