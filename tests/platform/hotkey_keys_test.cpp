#include "platform/hotkey_keys.h"

#include <gtest/gtest.h>

#include <QKeySequence>
#include <set>
#include <string>
#include <vector>

// Xlib last: its macros clash with names in Qt's headers.
#include <X11/Xlib.h>

namespace quendrel {
namespace {

// A key as hotkey text, X11 and Qt's portable key sequences name it.
struct KeyNames {
    std::string text;
    std::string x11;
    std::string qt;
};

// The 70 keys a hotkey can name, written out here rather than taken from the table.
std::vector<KeyNames> every_hotkey_key() {
    std::vector<KeyNames> keys;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string name(1, letter);
        keys.push_back({name, std::string(1, static_cast<char>(letter - 'A' + 'a')), name});
    }
    for (char digit = '0'; digit <= '9'; ++digit) keys.push_back({std::string(1, digit), std::string(1, digit), std::string(1, digit)});
    for (int number = 1; number <= 24; ++number) {
        const std::string name = "F" + std::to_string(number);
        keys.push_back({name, name, name});
    }
    for (int digit = 0; digit <= 9; ++digit) {
        keys.push_back({"Num" + std::to_string(digit), "KP_" + std::to_string(digit), "Num+" + std::to_string(digit)});
    }
    return keys;
}

// Every form of a key leads back to the same key: what a recording reads from Qt is stored under the
// name that is shown, and grabbed as the keysym X11 knows by that name.
TEST(HotkeyKeys, EachKeyIsOneKeyInEveryForm) {
    std::set<HotkeyKey> seen;
    for (const KeyNames& names : every_hotkey_key()) {
        const HotkeyKey key = hotkey_key_named(names.text);
        ASSERT_NE(key, 0) << names.text;
        EXPECT_TRUE(seen.insert(key).second) << names.text << " has the number of another key";
        EXPECT_EQ(hotkey_key_name(key), names.text);
        EXPECT_EQ(hotkey_key_keysym(key), XStringToKeysym(names.x11.c_str())) << names.text;

        const QKeyCombination qt = QKeySequence::fromString(QString::fromStdString(names.qt), QKeySequence::PortableText)[0];
        const auto press = hotkey_key_qt(key);
        ASSERT_TRUE(press) << names.text;
        EXPECT_EQ(press->key, qt.key()) << names.text;
        EXPECT_EQ(press->keypad, qt.keyboardModifiers().testFlag(Qt::KeypadModifier)) << names.text;
        EXPECT_EQ(hotkey_key_of_qt(qt.key(), press->keypad), key) << names.text;
    }
}

TEST(HotkeyKeys, NamesAreReadIgnoringCaseAndLeadingZeros) {
    EXPECT_EQ(hotkey_key_named("k"), hotkey_key_named("K"));
    EXPECT_EQ(hotkey_key_named("f07"), hotkey_key_named("F7"));
    EXPECT_EQ(hotkey_key_named("NUM09"), hotkey_key_named("Num9"));
    EXPECT_EQ(hotkey_key_named("f"), hotkey_key_named("F"));  // the letter
    EXPECT_NE(hotkey_key_named("f"), hotkey_key_named("F1"));
}

TEST(HotkeyKeys, WhatIsOutsideTheTableIsNoKeyInAnyForm) {
    for (const char* name : {"", "F0", "F25", "F256", "Num10", "Numpad1", "Num", "07", "Esc", "Space", "\xc3\xa4"}) {
        EXPECT_EQ(hotkey_key_named(name), 0) << name;
    }
    std::set<HotkeyKey> keys;
    for (const KeyNames& names : every_hotkey_key()) keys.insert(hotkey_key_named(names.text));
    for (unsigned number = 0; number <= 255; ++number) {
        const auto key = static_cast<HotkeyKey>(number);
        if (keys.contains(key)) continue;
        EXPECT_EQ(hotkey_key_name(key), "") << number;
        EXPECT_EQ(hotkey_key_keysym(key), std::nullopt) << number;
        EXPECT_FALSE(hotkey_key_qt(key)) << number;
    }
    EXPECT_EQ(hotkey_key_of_qt(Qt::Key_Escape, false), 0);
    EXPECT_EQ(hotkey_key_of_qt(Qt::Key_Clear, true), 0);
    EXPECT_EQ(hotkey_key_of_qt(Qt::Key_F25, false), 0);
}

}  // namespace
}  // namespace quendrel
