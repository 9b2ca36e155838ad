#pragma once
// A recorded key combination, written out: the key by its name and which modifiers were held. A name
// outside the key table (Space, Esc, ...) stands for a key the recording cannot store.

#include <string_view>

#include "platform/hotkey_keys.h"
#include "win/captured_key.h"

namespace quendrel::testing {

inline CapturedKey combination(std::string_view key, bool ctrl, bool alt, bool shift, bool win) {
    return {CapturedKey::Kind::Combination, hotkey_key_named(key), ctrl, alt, shift, win};
}

}  // namespace quendrel::testing
