/*
 * Registers each configured set's hotkey with the global hotkey facility and turns failures into
 * bilingual messages. register_hotkeys first releases everything through release_hotkeys, then
 * walks programs and sets in configuration order and hands each hotkey text to register_one, which
 * parses it, refuses an id already owned, and grabs it. registered and owners grow only on
 * success, so release_hotkeys releases exactly what was grabbed. conflict_text later turns a
 * recorded reason back into a message.
 */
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

// Why one set's hotkey failed, or nothing when it is now registered.
std::optional<HotkeyConflict::Reason> register_one(HotkeyRegistration& registration, SetRef owner,
                                                   const std::string& text) {
    const auto parsed = parse_hotkey(text);
    if (!parsed) return HotkeyConflict::Reason::Unreadable;
    const ParsedHotkey& hotkey = parsed.value();
    // The id packs modifiers and key, so two sets that spell the same combination differently
    // ("ctrl+a", "Strg+A") collide here. The set that comes first in configuration order keeps the
    // hotkey, and no grab is tried for the later one.
    if (registration.owners.contains(hotkey.id)) return HotkeyConflict::Reason::AssignedElsewhere;
    if (!registration.facility->grab(hotkey_combination(hotkey))) return HotkeyConflict::Reason::HeldByAnotherProgram;
    // Recorded only after a successful grab, so release_hotkeys never releases a hotkey this
    // registration does not hold.
    registration.registered.push_back({hotkey.modifiers, hotkey.id, hotkey.key});
    registration.owners[hotkey.id] = owner;
    return std::nullopt;
}

}  // namespace

std::string conflict_text(const HotkeyConflict& conflict) {
    switch (conflict.reason) {
        case HotkeyConflict::Reason::AssignedElsewhere: return assigned_elsewhere_text(format_hotkey(conflict.hotkey));
        case HotkeyConflict::Reason::HeldByAnotherProgram:
            return held_by_other_program_text(format_hotkey(conflict.hotkey));
        case HotkeyConflict::Reason::Unreadable: break;
    }
    // An unreadable hotkey keeps no message, so the text is parsed again for its error; if it
    // parses now, the text is empty.
    const auto parsed = parse_hotkey(conflict.hotkey);
    return parsed ? std::string() : parsed.error();
}

void release_hotkeys(HotkeyRegistration& registration) {
    if (registration.facility) {
        for (const RegisteredHotkey& hotkey : registration.registered) registration.facility->release(hotkey.id);
    }
    registration.registered.clear();
    registration.owners.clear();
}

HotkeyConflicts register_hotkeys(HotkeyRegistration& registration, const std::vector<Program>& programs) {
    HotkeyConflicts conflicts;
    // Without a facility nothing can be held, so nothing is released and no set is reported.
    if (!registration.facility) return conflicts;
    // Releasing first means a set's own hotkey from the previous registration is not mistaken for
    // one assigned elsewhere.
    release_hotkeys(registration);
    for (const Program& program : programs) {
        for (const ConfigSet& set : program.sets) {
            if (!set.hotkey) continue;
            if (const auto reason = register_one(registration, {program.id, set.id}, *set.hotkey)) {
                // Only sets whose hotkey failed get an entry; sets without a hotkey were skipped
                // above.
                conflicts[set.id] = {*reason, *set.hotkey};
            }
        }
    }
    return conflicts;
}

}  // namespace quendrel
