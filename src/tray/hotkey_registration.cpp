#include "tray/hotkey_registration.h"

#include "base/language_flag.h"
#include "tray/hotkey_text.h"

namespace quendrel {
namespace {

std::string assigned_elsewhere_text(const std::string& display) {
    return bilingual(display + " ist bereits einem anderen Configset zugewiesen.",
                     display + " is already assigned to another config set.");
}

std::string held_by_other_program_text(const std::string& display) {
    return bilingual(display + " ist bereits durch ein anderes Programm belegt.",
                     display + " is already in use by another program.");
}

// The failure text of one set, or nothing when its hotkey is now registered.
std::optional<std::string> register_one(HotkeyRegistration& registration, SetRef owner, const std::string& text) {
    const auto parsed = parse_hotkey(text);
    if (!parsed) return parsed.error();
    const std::string display = format_hotkey(text);
    const ParsedHotkey& hotkey = parsed.value();
    if (registration.owners.contains(hotkey.id)) return assigned_elsewhere_text(display);
    if (!registration.facility->grab(hotkey_combination(hotkey))) return held_by_other_program_text(display);
    registration.registered.push_back({hotkey.modifiers, hotkey.id, hotkey.key});
    registration.owners[hotkey.id] = owner;
    return std::nullopt;
}

}  // namespace

void release_hotkeys(HotkeyRegistration& registration) {
    if (registration.facility) {
        for (const RegisteredHotkey& hotkey : registration.registered) registration.facility->release(hotkey.id);
    }
    registration.registered.clear();
    registration.owners.clear();
}

HotkeyConflicts register_hotkeys(HotkeyRegistration& registration, const std::vector<Program>& programs) {
    HotkeyConflicts conflicts;
    if (!registration.facility) return conflicts;
    release_hotkeys(registration);
    for (const Program& program : programs) {
        for (const ConfigSet& set : program.sets) {
            if (!set.hotkey) continue;
            if (auto failure = register_one(registration, {program.id, set.id}, *set.hotkey)) {
                conflicts[set.id] = std::move(*failure);
            }
        }
    }
    return conflicts;
}

}  // namespace quendrel
