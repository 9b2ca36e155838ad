/*
 * Checks hotkey text handling in both UI languages. parse_hotkey turns free text into a canonical
 * German-spelled form and a numeric id, or reports the first problem it finds. hotkey_of_keys
 * builds the same result from held modifiers and a key, and hotkey_combination splits it into
 * parts for the platform. format_hotkey rewords modifier names for display without validating
 * anything.
 */
#include "tray/hotkey_text.h"

#include <gtest/gtest.h>

#include "base/ui_language.h"
#include "platform/hotkey_keys.h"

namespace quendrel {
namespace {

class HotkeyTextTest : public ::testing::Test {};

struct ParseCase {
    const char* text;
    const char* canonical;  // nullptr when the text is refused
    // The two error strings are compared only for refused texts; accepted rows leave them empty.
    const char* english_error;
    const char* german_error;
};

// Canonical text lists the modifiers in the order Strg, Alt, Umschalt, Win and then the key,
// whatever order, spelling, case or duplicates the input has; empty tokens from stray pluses and
// any kind of whitespace around tokens are dropped. Errors follow token order: in "Ctrl+A+ Esc "
// the second key is refused as an extra key before Esc is looked up, while in "Ctrl+Foo+A" Foo is
// found unknown before A is reached. F keys run from F1 to F24 and Num keys from 0 to 9, with
// leading zeros allowed.
const ParseCase parse_cases[] = {
    {"", nullptr, "No key specified.", "Keine Taste angegeben."},
    {"Ctrl+Alt", nullptr, "No key specified.", "Keine Taste angegeben."},
    {"K", nullptr, "At least one modifier key (Ctrl, Alt, Shift or Win) is required.",
     "Mindestens eine Zusatztaste (Strg, Alt, Umschalt oder Win) ist nötig."},
    {"ctrl + shift + k", "Strg+Umschalt+K", "", ""},
    {"K+Shift+Control", "Strg+Umschalt+K", "", ""},
    {"Strg+Ctrl+K", "Strg+K", "", ""},
    {"Ctrl++K", "Strg+K", "", ""},
    {"+Ctrl+K+", "Strg+K", "", ""},
    {"Umsch+A", "Umschalt+A", "", ""},
    {"SUPER+1", "Win+1", "", ""},
    {"meta+1", "Win+1", "", ""},
    {"win+alt+f12", "Alt+Win+F12", "", ""},
    {"\u00a0Strg\u2003+\tNum0 ", "Strg+Num0", "", ""},
    {"STRG+UMSCHALT+Z", "Strg+Umschalt+Z", "", ""},
    {"Ctrl+A+B", nullptr, "Only one key besides Ctrl/Alt/Shift/Win is allowed: “B”",
     "Nur eine Taste neben Strg/Alt/Umschalt/Win erlaubt: „B“"},
    {"Ctrl+A+ Esc ", nullptr, "Only one key besides Ctrl/Alt/Shift/Win is allowed: “Esc”",
     "Nur eine Taste neben Strg/Alt/Umschalt/Win erlaubt: „Esc“"},
    {"Ctrl+Foo+A", nullptr, "Unknown key: “Foo”", "Unbekannte Taste: „Foo“"},
    {"Ctrl+F0", nullptr, "Unknown key: “F0”", "Unbekannte Taste: „F0“"},
    {"Ctrl+F25", nullptr, "Unknown key: “F25”", "Unbekannte Taste: „F25“"},
    {"Ctrl+F256", nullptr, "Unknown key: “F256”", "Unbekannte Taste: „F256“"},
    {"Ctrl+F-1", nullptr, "Unknown key: “F-1”", "Unbekannte Taste: „F-1“"},
    {"Ctrl+Num10", nullptr, "Unknown key: “Num10”", "Unbekannte Taste: „Num10“"},
    {"Ctrl+Numpad1", nullptr, "Unknown key: “Numpad1”", "Unbekannte Taste: „Numpad1“"},
    {"Ctrl+Num", nullptr, "Unknown key: “Num”", "Unbekannte Taste: „Num“"},
    {"Ctrl+Esc", nullptr, "Unknown key: “Esc”", "Unbekannte Taste: „Esc“"},
    {"Ctrl+Space", nullptr, "Unknown key: “Space”", "Unbekannte Taste: „Space“"},
    {"Ctrl+Ä", nullptr, "Unknown key: “Ä”", "Unbekannte Taste: „Ä“"},
    {"Ctrl+١", nullptr, "Unknown key: “١”", "Unbekannte Taste: „١“"},
    {"Ctrl+F07", "Strg+F7", "", ""},
    {"Ctrl+f0000000024", "Strg+F24", "", ""},
    {"alt+num09", "Alt+Num9", "", ""},
    {"Ctrl+f", "Strg+F", "", ""},
    {"Ctrl+\u212a", "Strg+K", "", ""},  // the Kelvin sign lower-cases to the letter k
};

// Each row runs in both languages; only the error wording changes with the language, never the
// canonical text.
TEST_F(HotkeyTextTest, ParsesOrNamesTheFirstProblemInEitherLanguage) {
    for (const ParseCase& c : parse_cases) {
        for (bool english : {true, false}) {
            Result<ParsedHotkey> parsed = parse_hotkey(english ? UiLanguage::English : UiLanguage::German, c.text);
            if (c.canonical != nullptr) {
                ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error();
                EXPECT_EQ(parsed.value().text, c.canonical) << c.text;
            } else {
                ASSERT_FALSE(parsed.ok()) << c.text;
                EXPECT_EQ(parsed.error(), english ? c.english_error : c.german_error) << c.text;
            }
        }
    }
}

// The id holds the modifiers shifted up 16 bits plus the key number, so spelling and order leave
// it unchanged; "Strg+A" must give (8 << 16) + 19.
TEST_F(HotkeyTextTest, IdsJoinModifiersAndKeyNumberWhateverTheSpelling) {
    EXPECT_EQ(parse_hotkey(UiLanguage::English, "Strg+A").value().id, (8u << 16) + 19);
    EXPECT_EQ(parse_hotkey(UiLanguage::English, "Alt+Umschalt+F1").value().id, (513u << 16) + 160);
    EXPECT_EQ(parse_hotkey(UiLanguage::English, "Umschalt+Alt+f1").value().id,
              parse_hotkey(UiLanguage::English, "Alt+Umschalt+F1").value().id);
    EXPECT_EQ(parse_hotkey(UiLanguage::English, "ctrl + shift + k").value(),
              parse_hotkey(UiLanguage::English, "K+Shift+Control").value());
}

// What a recording stores is read back as the same hotkey, for every modifier held and every key.
TEST_F(HotkeyTextTest, ARecordedHotkeyReadsBackAsItself) {
    // Key numbers 0 to 255 that have a non-empty name are the keys a recording can produce, and 70
    // of them are expected.
    std::vector<HotkeyKey> keys;
    for (unsigned number = 0; number <= 255; ++number) {
        if (!hotkey_key_name(static_cast<HotkeyKey>(number)).empty()) keys.push_back(static_cast<HotkeyKey>(number));
    }
    ASSERT_EQ(keys.size(), 70u);
    // held runs from 1 to 15, each bit picking one of the four modifiers, so every non-empty
    // modifier set is tried; 0 is left out because a hotkey without a modifier is refused, as the
    // last checks show.
    for (unsigned held = 1; held < 16; ++held) {
        const HotkeyModifiers modifiers{(held & 1) != 0, (held & 2) != 0, (held & 4) != 0, (held & 8) != 0};
        for (HotkeyKey key : keys) {
            const auto recorded = hotkey_of_keys(modifiers, key);
            ASSERT_TRUE(recorded) << held << " " << hotkey_key_name(key);
            const auto read = parse_hotkey(UiLanguage::English, recorded->text);
            ASSERT_TRUE(read) << recorded->text;
            EXPECT_EQ(read.value(), *recorded);
            EXPECT_EQ(hotkey_combination(read.value()).key, key);
        }
    }
    EXPECT_EQ(hotkey_of_keys({true, true, false, false}, hotkey_key_named("k"))->text, "Strg+Alt+K");
    EXPECT_EQ(hotkey_of_keys({false, false, true, true}, hotkey_key_named("num0"))->text, "Umschalt+Win+Num0");
    // Having no modifier, or having key number 0, gives no hotkey.
    EXPECT_FALSE(hotkey_of_keys({}, hotkey_key_named("k")));
    EXPECT_FALSE(hotkey_of_keys({true, false, false, false}, 0));
}

TEST_F(HotkeyTextTest, CombinationCarriesTheModifiersAndKey) {
    HotkeyCombination combination = hotkey_combination(parse_hotkey(UiLanguage::English, "Win+Umschalt+Num3").value());
    EXPECT_EQ(combination.id, parse_hotkey(UiLanguage::English, "Umschalt+Win+Num3").value().id);
    EXPECT_FALSE(combination.modifiers.ctrl);
    EXPECT_FALSE(combination.modifiers.alt);
    EXPECT_TRUE(combination.modifiers.shift);
    EXPECT_TRUE(combination.modifiers.win);
    EXPECT_EQ(combination.key, hotkey_key_named("num3"));
}

// The input keeps its shape: tokens other than modifiers keep their case, empty tokens survive as
// "++", unknown keys such as Esc are shown anyway, and only the surrounding spaces are trimmed.
TEST_F(HotkeyTextTest, FormatShowsModifiersInTheCurrentLanguageAndKeepsTheRest) {
    struct FormatCase {
        const char* text;
        const char* english;
        const char* german;
    };
    const FormatCase cases[] = {
        {"Strg+Umschalt+K", "Ctrl+Shift+K", "Strg+Umschalt+K"},
        {"control+meta+k", "Ctrl+Win+k", "Strg+Win+k"},
        {"Ctrl++K", "Ctrl++K", "Strg++K"},
        {"", "", ""},
        {" umsch + esc ", "Shift+esc", "Umschalt+esc"},
        {"Strg+Esc", "Ctrl+Esc", "Strg+Esc"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(format_hotkey(UiLanguage::English, c.text), c.english) << c.text;
        EXPECT_EQ(format_hotkey(UiLanguage::German, c.text), c.german) << c.text;
    }
    // hotkey_display_tokens splits at every plus, so "a++b" gives an empty token in the middle.
    EXPECT_EQ(hotkey_display_tokens(UiLanguage::English, "a++b"), (std::vector<std::string>{"a", "", "b"}));
}

}  // namespace
}  // namespace quendrel
