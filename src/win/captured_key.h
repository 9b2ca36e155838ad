#pragma once
// What a key pressed while a set's hotkey is being recorded means. Key codes follow the hotkey
// text's key table: 0x30-0x39 digits, 0x41-0x5A letters, 0x60-0x69 keypad digits, 0x70-0x87 F1-F24.

#include <QKeyEvent>
#include <cstdint>
#include <optional>

namespace quendrel {

struct CapturedKey {
    enum class Kind { Combination, Cancel, Clear };
    Kind kind = Kind::Cancel;
    // Combination only: the key's code, 0 for a key outside the table; at least one modifier is set.
    std::uint16_t key = 0;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool win = false;
    bool operator==(const CapturedKey&) const = default;
};

// What the recording does with one key press.
struct KeyPressDecision {
    enum class Action { PassOn, Ignore, Deliver };
    Action action = Action::PassOn;
    CapturedKey captured;  // Deliver only
};

// Modifier keys pass on; a key without modifier is ignored except Escape (Cancel) and Backspace or
// Delete (Clear); anything else with a modifier is a combination.
KeyPressDecision decide_key_press(int qt_key, Qt::KeyboardModifiers modifiers, quint32 native_scan_code);

bool is_modifier_key(int qt_key);

}  // namespace quendrel
