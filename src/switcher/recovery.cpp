#include "switcher/recovery.h"

#include "base/ui_language.h"
#include "base/text_format.h"
#include "model/config_file.h"
#include "model/data_file.h"
#include "model/state_file.h"
#include "paths/io_error.h"
#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "platform/ownership.h"
#include "switcher/journal.h"
#include "switcher/journal_check.h"
#include "switcher/lent_write.h"
#include "switcher/plan_progress.h"
#include "switcher/state_change.h"
#include "switcher/switch_journal_file.h"
#include "switcher/switch_session.h"
#include "switcher/target_folders.h"

namespace quendrel {
namespace {

using std::filesystem::path;
using Recovered = Result<std::vector<std::string>>;

// The journal is moved aside like a corrupted data file and left for the user to look at; `said`
// words what happened, given where the journal now is.
template <class Said>
Recovered kept_aside(const CoreContext& core, const path& file, const std::string& what_happened, const Said& said) {
    const path kept = broken_file_name(core, file);
    if (auto moved = core.files.rename(file, kept); !moved) {
        return Recovered::failure(
            fill(bilingual(core.language(), "{} Sein Protokoll {} konnte nicht beiseitegelegt werden: {}",
                           "{} Its journal {} could not be moved aside: {}"),
                 {what_happened, file.native(), io_error_text(core.language(), moved.error())}));
    }
    return Recovered::failure(said(kept));
}

// Nothing of the journal is carried out.
Recovered left_as_it_is(const CoreContext& core, const path& file, const std::string& reason) {
    const std::string what_happened =
        fill(bilingual(core.language(), "Ein unterbrochener Wechsel wurde so belassen, wie er ist ({}).",
                       "An interrupted switch was left as it is ({})."),
             {reason});
    return kept_aside(core, file, what_happened, [&](const path& kept) {
        return fill(bilingual(core.language(), "{} Sein Protokoll wurde als {} aufbewahrt; nichts wurde verändert.",
                              "{} Its journal was kept as {}; nothing was changed."),
                    {what_happened, kept.native()});
    });
}

// The files of an item are neither as before the switch nor as after it: nothing is removed, and the
// user is told where to look.
Recovered left_for_checking(const CoreContext& core, const path& file, const SwitchJournal& journal, const ItemPlan& item,
                            const TargetFolders& folders) {
    give_back_write(journal.lent, journal.items, false, folders);  // folders are found by device and inode
    const std::string what_happened =
        fill(bilingual(core.language(),
                       "Ein unterbrochener Wechsel konnte weder abgeschlossen noch rückgängig gemacht werden: {} passt "
                       "nicht mehr zu seinem Protokoll.",
                       "An interrupted switch could not be finished or undone: {} no longer matches its journal."),
             {item.live.text()});
    return kept_aside(core, file, what_happened, [&](const path& kept) {
        return fill(bilingual(core.language(),
                              "{} Nichts wurde entfernt; sein Protokoll wurde als {} aufbewahrt. Bitte {} und die "
                              "Hilfsdateien in {} prüfen.",
                              "{} Nothing was removed; its journal was kept as {}. Please check {} and the helper "
                              "files in {}."),
                    {what_happened, kept.native(), item.live.text(), managed_folder_of(item.live.text()).native()});
    });
}

// Steps of the undo that failed: what is left is named, and the journal kept for the user.
Recovered left_half_undone(const CoreContext& core, const path& file, const UndoneSteps& undone) {
    std::string lines;
    for (const auto& line : undone.failures) lines += (lines.empty() ? "" : "; ") + line;
    for (const auto& note : undone.notes) lines += "; " + note;
    const std::string what_happened =
        fill(bilingual(core.language(), "Ein unterbrochener Wechsel konnte nicht ganz rückgängig gemacht werden ({}).",
                       "An interrupted switch could not be fully undone ({})."),
             {lines});
    return kept_aside(core, file, what_happened, [&](const path& kept) {
        return fill(bilingual(core.language(),
                              "{} Sein Protokoll wurde als {} aufbewahrt; die darin genannten Dateien sollten geprüft "
                              "werden.",
                              "{} Its journal was kept as {}; the files it names may need to be checked."),
                    {what_happened, kept.native()});
    });
}

// state.json as it is, with what the journal recorded: the fingerprints taken while copying. Answers
// the warning of a state.json that had to be moved aside.
Result<std::optional<std::string>> record_in_state_file(const CoreContext& core, const SwitchJournal& journal) {
    using Recorded = Result<std::optional<std::string>>;
    auto loaded = load_state(core);
    if (!loaded) return Recorded::failure(loaded.error());
    State state = std::move(loaded.value().state);
    record_switch(state, journal);
    if (auto saved = save_state(core.files, core.data_folder, state); !saved)
        return Recorded::failure(system_error_text(core.language(), saved.error()));
    return std::move(loaded.value().warning);
}

// A placed switch is complete. state.json records it first; only then are its helpers cleared and the
// journal removed, so a start cut short anywhere in this does the same again.
Recovered finish(const CoreContext& core, const path& file, const SwitchJournal& journal, const TargetFolders& folders) {
    for (const ItemPlan& item : journal.items) {
        if (!placed_as_planned(item, folders)) return left_for_checking(core, file, journal, item, folders);
    }
    auto recorded = record_in_state_file(core, journal);
    if (!recorded) {
        return Recovered::failure(
            fill(bilingual(core.language(),
                           "Ein unterbrochener Wechsel zu „{}“ für {} ist abgeschlossen, aber state.json konnte ihn "
                           "nicht festhalten: {} Das wird beim nächsten Wechsel nachgeholt.",
                           "An interrupted switch to “{}” for {} is complete, but state.json could not record it: {} "
                           "This is done at the next switch."),
                 {journal.change.set_name, journal.change.program_name, recorded.error()}));
    }
    clean_up(journal.items, folders);
    // A mode that cannot be given back is named, not tried again: the journal must not outlive the switch.
    auto lines = give_back_write(journal.lent, journal.items, true, folders);
    remove_journal(core);
    lines.insert(lines.begin(), fill(bilingual(core.language(),
                                               "Ein unterbrochener Wechsel wurde abgeschlossen: „{}“ ist jetzt für {} "
                                               "aktiv.",
                                               "An interrupted switch was completed: “{}” is now active for {}."),
                                     {journal.change.set_name, journal.change.program_name}));
    if (recorded.value()) lines.push_back(*recorded.value());
    return lines;
}

// A switch that was not placed is taken back, step by step as far as it got, so a start cut short
// anywhere in this finds the files at an earlier point of the same plan and goes on: the journal
// records what the undo decided before it acts on it.
Recovered undo(const CoreContext& core, const path& file, SwitchJournal& journal, const TargetFolders& folders) {
    std::vector<std::size_t> done;
    for (const ItemPlan& item : journal.items) {
        const auto count = steps_done(item, folders);
        if (!count) return left_for_checking(core, file, journal, item, folders);
        done.push_back(*count);
    }
    const auto record = [&]() -> Status<SwitchError> { return write_journal(core, journal); };
    const auto undone = undo_plans(journal.items, done, folders, UndoOf::InterruptedSwitch, record);
    auto lines = give_back_write(journal.lent, journal.items, false, folders);
    if (!undone.failures.empty()) return left_half_undone(core, file, undone);
    remove_journal(core);
    lines.insert(lines.begin(), undone.notes.begin(), undone.notes.end());
    lines.insert(lines.begin(), fill(bilingual(core.language(),
                                               "Ein unterbrochener Wechsel zu „{}“ für {} wurde rückgängig gemacht; "
                                               "die Dateien sind wieder wie vorher.",
                                               "An interrupted switch to “{}” for {} was undone; the files are as they "
                                               "were before it."),
                                     {journal.change.set_name, journal.change.program_name}));
    return lines;
}

// Reaches and locks the folders the journal names, as its switch did: the folder of each target and
// the folders above that the switch created.
Status<std::string> reach_folders(const SwitchJournal& journal, TargetFolders& folders) {
    for (const ItemPlan& item : journal.items) {
        if (auto reached = folders.reach(parent_of(item.live.text())); !reached)
            return Status<std::string>::failure(reached.error().message);
        for (const path& created : item.new_folders) {
            if (auto reached = folders.reach(parent_of(created)); !reached)
                return Status<std::string>::failure(reached.error().message);
        }
    }
    if (auto locked = folders.lock(switch_lock_wait); !locked) return Status<std::string>::failure(locked.error().message);
    return {};
}

}  // namespace

Recovered recover_interrupted_switch(const CoreContext& core, std::optional<Id> only_program) {
    auto found = find_journal(core);
    if (!found) return Recovered::failure(system_error_text(core.language(), found.error()));
    if (!found.value()) return std::vector<std::string>{};
    const path file = found.value()->file;
    auto text = core.files.read_file(file);
    if (!text) return left_as_it_is(core, file, io_error_text(core.language(), text.error()));
    auto journal = parse_journal(core.language(), text.value());
    if (!journal) return left_as_it_is(core, file, journal.error());
    const auto programs = programs_on_disk(core);
    if (!programs) return left_as_it_is(core, file, programs.error());
    if (auto checked = check_journal(core.files, core.language(), journal.value(), programs.value(), only_program);
        !checked)
        return left_as_it_is(core, file, checked.error());
    TargetFolders folders(core.files, acting_user_id(), core.language());
    // Nothing is changed before every folder is reached.
    if (auto reached = reach_folders(journal.value(), folders); !reached) return left_as_it_is(core, file, reached.error());
    if (found.value()->placed) return finish(core, file, journal.value(), folders);
    return undo(core, file, journal.value(), folders);
}

}  // namespace quendrel
