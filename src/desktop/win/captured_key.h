#pragma once
// What a key pressed while a set's hotkey is being recorded means.

#include <QKeyEvent>
#include <cstdint>
#include <optional>

#include "platform/global_hotkeys.h"

namespace quendrel {

struct CapturedKey {
    enum class Kind { Combination, Cancel, Clear };
    Kind kind = Kind::Cancel;
    // Combination only: the key (platform/hotkey_keys.h), 0 for one outside the table; at least one
    // modifier is set.
    HotkeyKey key = 0;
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
