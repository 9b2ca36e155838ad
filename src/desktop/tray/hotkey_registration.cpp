/*
 * Registers every set's global hotkey with the display's hotkey facility and words the failures.
 * Each registration releases everything first, then walks programs and sets in configuration
 * order, so the first set with a given hotkey keeps it. A failure records only a reason and the
 * stored text; conflict_text puts it into words later, in whichever language applies then.
 */
#include "tray/hotkey_registration.h"

#include "base/ui_language.h"
#include "tray/hotkey_text.h"

namespace quendrel {
namespace {

std::string assigned_elsewhere_text(UiLanguage language, const std::string& display) {
    return bilingual(language, display + " ist bereits einem anderen Configset zugewiesen.",
                     display + " is already assigned to another config set.");
}

std::string held_by_other_program_text(UiLanguage language, const std::string& display) {
    return bilingual(language, display + " ist bereits durch ein anderes Programm belegt.",
                     display + " is already in use by another program.");
}

// Why one set's hotkey failed, or nothing when it is now registered.
std::optional<HotkeyConflict::Reason> register_one(HotkeyRegistration& registration, SetRef owner,
                                                   const std::string& text) {
    // Only whether it reads matters here: conflict_text words why not.
    const auto parsed = parse_hotkey(UiLanguage::English, text);
    if (!parsed) return HotkeyConflict::Reason::Unreadable;
    const ParsedHotkey& hotkey = parsed.value();
    // A hotkey id already owned by an earlier set is refused before the facility is asked.
    if (registration.owners.contains(hotkey.id)) return HotkeyConflict::Reason::AssignedElsewhere;
    if (!registration.facility->grab(hotkey_combination(hotkey))) return HotkeyConflict::Reason::HeldByAnotherProgram;
    // Both the registered list and the owner map are filled only after the grab succeeds.
    registration.registered.push_back({hotkey.modifiers, hotkey.id, hotkey.key});
    registration.owners[hotkey.id] = owner;
    return std::nullopt;
}

}  // namespace

std::string conflict_text(UiLanguage language, const HotkeyConflict& conflict) {
    switch (conflict.reason) {
        case HotkeyConflict::Reason::AssignedElsewhere:
            return assigned_elsewhere_text(language, format_hotkey(language, conflict.hotkey));
        case HotkeyConflict::Reason::HeldByAnotherProgram:
            return held_by_other_program_text(language, format_hotkey(language, conflict.hotkey));
        case HotkeyConflict::Reason::Unreadable: break;
    }
    // An unreadable hotkey is parsed again in the requested language, to get its error in that
    // language; text that now parses gives an empty message.
    const auto parsed = parse_hotkey(language, conflict.hotkey);
    return parsed ? std::string() : parsed.error();
}

void release_hotkeys(HotkeyRegistration& registration) {
    if (registration.facility) {
        // Without a facility nothing is released, but both lists are still emptied.
        for (const RegisteredHotkey& hotkey : registration.registered) registration.facility->release(hotkey.id);
    }
    registration.registered.clear();
    registration.owners.clear();
}

HotkeyConflicts register_hotkeys(HotkeyRegistration& registration, const std::vector<Program>& programs) {
    HotkeyConflicts conflicts;
    // Without a facility no hotkey is registered and no conflicts are reported, and earlier
    // registrations are left as they are.
    if (!registration.facility) return conflicts;
    release_hotkeys(registration);
    for (const Program& program : programs) {
        for (const ConfigSet& set : program.sets) {
            if (!set.hotkey) continue;
            // A set without a hotkey is skipped; each failed set gets exactly one entry, keyed by
            // its set id.
            if (const auto reason = register_one(registration, {program.id, set.id}, *set.hotkey)) {
                conflicts[set.id] = {*reason, *set.hotkey};
            }
        }
    }
    return conflicts;
}

}  // namespace quendrel
