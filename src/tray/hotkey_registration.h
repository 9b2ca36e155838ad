#pragma once
// The global hotkeys of all sets, kept in step with the configuration: every registration starts
// from nothing and gives one failure text per set that did not get its hotkey.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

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

using HotkeyConflicts = std::map<Id, std::string>;  // set id -> why its hotkey is not registered

// Releases every hotkey (a release that fails does not keep the others held) and forgets them.
void release_hotkeys(HotkeyRegistration& registration);

// Releases everything, then registers the hotkey of every set in configuration order.
HotkeyConflicts register_hotkeys(HotkeyRegistration& registration, const std::vector<Program>& programs);

}  // namespace quendrel
