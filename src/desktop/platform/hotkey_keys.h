#pragma once
// The keys a set's hotkey can name, and every form a key takes: its name in hotkey text (the same in
// both languages and as stored), its number (how the program passes a key around; it enters the
// hotkey id), the X11 keysym the global hotkeys grab, and the Qt key code the window reads and the
// tray menu shows. The modifiers' names belong to hotkey text (tray/hotkey_text.h).

#include <X11/keysym.h>

#include <QtCore/qnamespace.h>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/global_hotkeys.h"

namespace quendrel {

// Keys whose forms all count up together from the run's first key.
struct HotkeyKeyRun {
    std::string_view prefix;  // the start of each name
    char first_character;     // the name ends in one character counting up from this, or, when it is
    unsigned first_count;     // '\0', in a decimal number counting up from this
    unsigned size;
    HotkeyKey first_key;
    std::uint32_t first_keysym;
    int first_qt_key;
    bool keypad;  // Qt reports the key with the keypad modifier
};

// In the order a name is recognised: "f" is the letter, not a function key.
inline constexpr std::array<HotkeyKeyRun, 4> hotkey_key_runs{{
    {"", 'A', 0, 26, 19, XK_a, Qt::Key_A, false},
    {"", '0', 0, 10, 5, XK_0, Qt::Key_0, false},
    {"F", '\0', 1, 24, 160, XK_F1, Qt::Key_F1, false},
    {"Num", '\0', 0, 10, 84, XK_KP_0, Qt::Key_0, true},
}};

namespace hotkey_keys_detail {

struct Place {
    const HotkeyKeyRun& run;
    unsigned offset;
};

inline std::optional<Place> place_of(HotkeyKey key) {
    for (const HotkeyKeyRun& run : hotkey_key_runs) {
        const unsigned offset = static_cast<unsigned>(key - run.first_key);
        if (key >= run.first_key && offset < run.size) return Place{run, offset};
    }
    return std::nullopt;
}

constexpr char lower_case(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower_case(text[i]) != lower_case(prefix[i])) return false;
    return true;
}

// ASCII digits only, at least one, no more than 255 (leading zeros allowed).
inline std::optional<unsigned> small_number(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    unsigned value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 255) return std::nullopt;
    }
    return value;
}

// The place in `run` that `name` names, ignoring ASCII case.
inline std::optional<unsigned> offset_named(const HotkeyKeyRun& run, std::string_view name) {
    if (!starts_with_ignoring_case(name, run.prefix)) return std::nullopt;
    const std::string_view rest = name.substr(run.prefix.size());
    if (run.first_character != '\0') {
        if (rest.size() != 1) return std::nullopt;
        const int offset = lower_case(rest[0]) - lower_case(run.first_character);
        if (offset < 0 || static_cast<unsigned>(offset) >= run.size) return std::nullopt;
        return static_cast<unsigned>(offset);
    }
    const std::optional<unsigned> number = small_number(rest);
    if (!number || *number < run.first_count || *number - run.first_count >= run.size) return std::nullopt;
    return *number - run.first_count;
}

}  // namespace hotkey_keys_detail

// The key's name in hotkey text ("K", "7", "F12", "Num0"); empty for a number outside the table.
inline std::string hotkey_key_name(HotkeyKey key) {
    const auto place = hotkey_keys_detail::place_of(key);
    if (!place) return {};
    const HotkeyKeyRun& run = place->run;
    if (run.first_character != '\0') return std::string(run.prefix) + static_cast<char>(run.first_character + place->offset);
    return std::string(run.prefix) + std::to_string(run.first_count + place->offset);
}

// The key a name names, ignoring ASCII case: one letter, one digit, or "F" or "Num" with a decimal
// number (leading zeros allowed); 0 for none.
inline HotkeyKey hotkey_key_named(std::string_view name) {
    for (const HotkeyKeyRun& run : hotkey_key_runs)
        if (const auto offset = hotkey_keys_detail::offset_named(run, name))
            return static_cast<HotkeyKey>(run.first_key + *offset);
    return 0;
}

// What X11 calls the key; nothing for a number outside the table.
inline std::optional<std::uint32_t> hotkey_key_keysym(HotkeyKey key) {
    const auto place = hotkey_keys_detail::place_of(key);
    if (!place) return std::nullopt;
    return place->run.first_keysym + place->offset;
}

struct QtKeyPress {
    Qt::Key key;
    bool keypad;
};

// What Qt calls the key; nothing for a number outside the table.
inline std::optional<QtKeyPress> hotkey_key_qt(HotkeyKey key) {
    const auto place = hotkey_keys_detail::place_of(key);
    if (!place) return std::nullopt;
    return QtKeyPress{static_cast<Qt::Key>(place->run.first_qt_key + static_cast<int>(place->offset)), place->run.keypad};
}

// The key Qt reports as `qt_key`, with or without the keypad modifier; 0 for one outside the table.
inline HotkeyKey hotkey_key_of_qt(int qt_key, bool keypad) {
    for (const HotkeyKeyRun& run : hotkey_key_runs) {
        const long long offset = static_cast<long long>(qt_key) - run.first_qt_key;
        if (run.keypad == keypad && offset >= 0 && offset < run.size)
            return static_cast<HotkeyKey>(run.first_key + offset);
    }
    return 0;
}

}  // namespace quendrel
