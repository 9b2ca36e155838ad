#pragma once
// A recorded key combination, written out: the key and which modifiers were held.

#include <cstdint>

#include "win/captured_key.h"

namespace quendrel::testing {

inline CapturedKey combination(std::uint16_t key, bool ctrl, bool alt, bool shift, bool win) {
    return {CapturedKey::Kind::Combination, key, ctrl, alt, shift, win};
}

}  // namespace quendrel::testing
