#pragma once
// A set's global hotkey as text: "+"-separated tokens, at least one modifier (Ctrl, Alt, Shift, Win,
// also as Strg, Control, Umschalt, Umsch, Super, Meta, in any case) and exactly one key from A-Z,
// 0-9, F1-F24 and Num0-Num9. The program writes it canonically with the German modifier names in the
// order Strg, Alt, Umschalt, Win, then the key, and shows it in the interface language.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/ui_language.h"
#include "platform/global_hotkeys.h"

namespace quendrel {

// Modifier bits; they enter the hotkey id.
inline constexpr std::uint32_t hotkey_ctrl = 0x0008;
inline constexpr std::uint32_t hotkey_alt = 0x0001;
inline constexpr std::uint32_t hotkey_shift = 0x0200;
inline constexpr std::uint32_t hotkey_win = 0x0040;

struct ParsedHotkey {
    std::uint32_t modifiers = 0;  // never empty
    std::uint32_t id = 0;         // modifiers << 16 | key: equal for every spelling of one combination
    HotkeyKey key = 0;            // its number in the key table (platform/hotkey_keys.h)
    std::string text;             // canonical, e.g. Strg+Umschalt+K
    bool operator==(const ParsedHotkey&) const = default;
};

// The hotkey, or the first problem as a text in `language`.
Result<ParsedHotkey> parse_hotkey(UiLanguage language, std::string_view text);

// The hotkey of the modifiers held and the key, as a recording stores it; nothing without a modifier
// or for a key outside the key table.
std::optional<ParsedHotkey> hotkey_of_keys(const HotkeyModifiers& held, HotkeyKey key);

// One display token per "+"-separated piece (empty pieces kept): a modifier name becomes its name in
// `language`, anything else stays as written (trimmed).
std::vector<std::string> hotkey_display_tokens(UiLanguage language, std::string_view text);

// The display tokens joined by "+". Never fails, never validates.
std::string format_hotkey(UiLanguage language, std::string_view text);

// What the global hotkey facility grabs for a parsed hotkey.
HotkeyCombination hotkey_combination(const ParsedHotkey& hotkey);

}  // namespace quendrel
