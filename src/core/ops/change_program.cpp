#include "ops/change_program.h"

#include <algorithm>

#include "model/active_set.h"
#include "base/ui_language.h"
#include "base/text_format.h"
#include "model/find_by_id.h"
#include "paths/stored_path.h"
#include "switcher/copy_back.h"

namespace quendrel {
namespace {

// Per target, the set's version that is live or wanted there; none where it is the original.
using Sources = std::map<Id, const Alternative*>;
using Notes = std::vector<std::string>;

// Points into `program`, which must stay as it is while they are used.
Sources sources_of(const Program& program, Id set_id) {
    const std::vector<const Alternative*> versions = set_versions(program, set_id);
    Sources sources;
    for (std::size_t i = 0; i < versions.size(); ++i) sources[program.targets[i].id] = versions[i];
    return sources;
}

std::optional<std::string> source_of(const UserFolders& user, const Sources& sources, Id target) {
    const auto found = sources.find(target);
    if (found == sources.end() || found->second == nullptr) return std::nullopt;
    return expand_path_text(user, found->second->path);
}

// One item per target of the program, from what is live to what is wanted.
std::vector<SwitchItem> items_between(const UserFolders& user, const Program& program, const Sources& live,
                                      const Sources& wanted) {
    std::vector<SwitchItem> items;
    for (const Target& target : program.targets) {
        items.push_back({expand_path_text(user, target.path), source_of(user, live, target.id),
                         source_of(user, wanted, target.id),
                         target.id, target.kind, false});
    }
    return items;
}

// The engine's notes, or its error with nothing changed.
Result<Notes, SwitchError> notes_of(Result<SwitchOutcome, SwitchError> switched) {
    if (!switched) return Result<Notes, SwitchError>::failure(switched.error());
    return std::move(switched.value().notes);
}

std::string set_name_of(const Program& program, Id set_id) {
    const ConfigSet* found = find_by_id(program.sets, set_id);
    return found == nullptr ? std::string() : found->name;
}

std::string not_reapplied_note(UiLanguage language, const std::string& active_name, const std::string& error) {
    return fill(
        bilingual(language, "Das aktive Configset konnte nicht erneut angewendet werden, „{}“ ist jetzt aktiv.\n{}",
                  "The active config set could not be reapplied; “{}” is now active.\n{}"),
        {active_name, error});
}

// After the changed program's active set could not be put in place (that switch is undone, so the
// files are at `live`): back to the originals, edits copied into the set's files first. When that
// fails too, the recorded set stays, since its files are the ones live.
// `programs` still holds `before`, the program as it was.
void fall_back_to_originals(const CoreContext& core, const std::vector<Program>& programs, State& state, const Program& before,
                            const Program& changed, const Sources& live, const std::string& reapply_error,
                            const ProgramSwitch& run_switch, Notes& notes) {
    const UiLanguage language = core.language();
    std::vector<Id> replaced;
    for (const Target& target : changed.targets) {
        if (source_of(core.folders, live, target.id)) replaced.push_back(target.id);
    }
    // The set whose files stay live when they cannot be reset; a set removed by the change leaves
    // the first set recorded.
    std::string live_name = set_name_of(changed, active_set_of(state, before));
    if (live_name.empty()) live_name = default_set_of(changed).name;
    auto adopted = adopt_edits_for_program(core, programs, state, before.id, replaced);
    if (!adopted) {
        notes.push_back(adopted.error());
        notes.push_back(not_reapplied_note(language, live_name, reapply_error));
        return;
    }
    notes.insert(notes.end(), adopted.value().begin(), adopted.value().end());
    const Id first = default_set_of(changed).id;
    auto reset = notes_of(run_switch(state, items_between(core.folders, changed, live, {}), changed, first));
    if (!reset) {
        notes.push_back(fill(bilingual(language, "Zurücksetzen auf Default fehlgeschlagen, bitte Dateien prüfen:\n{}",
                                       "Resetting to Default failed, please check your files:\n{}"),
                             {reset.error().message}));
        notes.push_back(not_reapplied_note(language, live_name, reapply_error));
        return;
    }
    notes.push_back(not_reapplied_note(language, default_set_of(changed).name, reapply_error));
}

}  // namespace

Result<std::vector<std::string>, SwitchError> change_program(const CoreContext& core,
                                                             std::vector<Program>& programs, State& state,
                                                             Id program_id, const std::vector<Id>& restore,
                                                             const ProgramChange& change,
                                                             const ProgramSwitch& run_switch) {
    using Outcome = Result<Notes, SwitchError>;
    const UiLanguage language = core.language();
    const auto found = std::ranges::find(programs, program_id, &Program::id);
    if (found == programs.end())
        return Outcome::failure({bilingual(language, "Programm nicht gefunden.", "Program not found."), false});
    const std::size_t position = static_cast<std::size_t>(found - programs.begin());
    const Program& before = *found;

    const Id active_before = active_set_of(state, before);
    const Sources live_before = sources_of(before, active_before);
    Sources live_after = live_before;
    for (Id target : restore) {
        if (live_after.contains(target)) live_after[target] = nullptr;
    }
    auto restored = notes_of(run_switch(state, items_between(core.folders, before, live_before, live_after), before, active_before));
    if (!restored) return Outcome::failure(restored.error());
    Notes notes = std::move(restored.value());

    Program changed = before;
    change(changed);
    const Id active = active_set_of(state, changed);
    auto reapplied =
        notes_of(run_switch(state, items_between(core.folders, changed, live_after, sources_of(changed, active)), changed, active));
    if (reapplied) {
        notes.insert(notes.end(), reapplied.value().begin(), reapplied.value().end());
    } else {
        fall_back_to_originals(core, programs, state, before, changed, live_after, reapplied.error().message, run_switch,
                               notes);
    }
    programs[position] = std::move(changed);
    return notes;
}

}  // namespace quendrel
