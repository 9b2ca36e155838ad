#pragma once
// The global hotkeys of all sets, kept in step with the configuration: every registration starts
// from nothing and gives one failure per set that did not get its hotkey.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/ui_language.h"
#include "model/records.h"
#include "platform/global_hotkeys.h"
#include "tray/menu_ids.h"

namespace quendrel {

struct RegisteredHotkey {
    std::uint32_t modifiers = 0;
    std::uint32_t id = 0;
    std::uint8_t key = 0;
};

struct HotkeyRegistration {
    std::unique_ptr<GlobalHotkeys> facility;  // absent where the display has no global hotkeys
    std::vector<RegisteredHotkey> registered;
    std::map<std::uint32_t, SetRef> owners;  // hotkey id -> the set it activates
};

// Why a set's hotkey is not registered. It is worded when it is shown, so that a language chosen
// meanwhile applies (a recording keeps the old failures, since it holds no hotkeys while it runs).
struct HotkeyConflict {
    enum class Reason { Unreadable, AssignedElsewhere, HeldByAnotherProgram };
    Reason reason = Reason::Unreadable;
    std::string hotkey;  // the set's hotkey text as stored
    bool operator==(const HotkeyConflict&) const = default;
};
using HotkeyConflicts = std::map<Id, HotkeyConflict>;  // set id -> why its hotkey is not registered

// The failure in words, in `language`.
std::string conflict_text(UiLanguage language, const HotkeyConflict& conflict);

// Releases every hotkey (a release that fails does not keep the others held) and forgets them.
void release_hotkeys(HotkeyRegistration& registration);

// Releases everything, then registers the hotkey of every set in configuration order.
HotkeyConflicts register_hotkeys(HotkeyRegistration& registration, const std::vector<Program>& programs);

}  // namespace quendrel
