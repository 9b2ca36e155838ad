#include "switcher/recovery.h"

#include <algorithm>
#include <cerrno>

#include "base/ui_language.h"
#include "base/text_format.h"
#include "model/config_file.h"
#include "base/time_left.h"
#include "model/data_file.h"
#include "model/safe_write.h"
#include "model/state_file.h"
#include "model/state_json.h"
#include "paths/io_error.h"
#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "switcher/journal_check.h"
#include "switcher/lent_write.h"
#include "switcher/loans_unrecorded.h"
#include "switcher/plan_progress.h"
#include "switcher/state_change.h"
#include "switcher/switch_journal_file.h"
#include "switcher/stranded_originals.h"
#include "switcher/target_folders.h"
#include "switcher/undo_plans.h"

namespace quendrel {
namespace {

using std::filesystem::path;
using Recovered = Result<std::vector<std::string>>;

// A file system stamps a folder's birth from a coarser clock than the one the switch read when it
// began.
constexpr std::int64_t clock_leeway_ns = 1'000'000'000;

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += (text.empty() ? "" : "; ") + line;
    return text;
}

std::string failure_line(UiLanguage language, const path& p, IoError error) {
    return p.native() + ": " + io_error_text(language, error);
}

// What was said of a journal moved aside; why it could not be moved aside.
using Told = Result<std::string, std::string>;

// The journal is moved aside like a corrupted data file and left for the user to look at, beside the
// data files; `said` words what happened, given where the journal now is. A journal of a run with
// administrator rights leaves that run's folder so, and the user's own runs find nothing left there.
template <class Said>
Told kept_aside(const CoreContext& core, const path& file, const std::string& what_happened, const Said& said) {
    const path kept = broken_file_name(core, core.data_folder / file.filename());
    if (auto moved = core.files.rename(file, kept); !moved) {
        return Told::failure(
            fill(bilingual(core.language(), "{} Sein Protokoll {} konnte nicht beiseitegelegt werden: {}",
                           "{} Its journal {} could not be moved aside: {}"),
                 {what_happened, file.native(), io_error_text(core.language(), moved.error())}));
    }
    return Told(said(kept));
}

// The switch whose journal was moved aside, or could not be, is not settled: its program waits for
// this start.
Recovered unsettled(Told told) { return Recovered::failure(told ? std::move(told.value()) : std::move(told.error())); }

// Nothing of the journal is carried out, ever: it is damaged, or names what no switch could have
// touched.
Told left_as_it_is(const CoreContext& core, const path& file, const std::string& reason) {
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

// Something could not be read or looked at before anything was changed: the journal stays where it
// is, no switch begins over it, and the next start tries again.
Recovered not_settled_yet(const CoreContext& core, const path& file, const std::string& reason) {
    return Recovered::failure(
        fill(bilingual(core.language(),
                       "Ein unterbrochener Wechsel konnte noch nicht abgeschlossen oder rückgängig gemacht werden "
                       "({}); nichts wurde verändert. Sein Protokoll {} bleibt, und der nächste Start versucht es "
                       "erneut.",
                       "An interrupted switch could not be finished or undone yet ({}); nothing was changed. Its "
                       "journal {} stays, and the next start tries again."),
             {reason, file.native()}));
}

// Part of an undo is done, and a step of it failed: the journal stays, and the next start goes on
// from where the files are.
Recovered undone_in_part(const CoreContext& core, const path& file, const SwitchJournal& journal,
                         const std::vector<std::string>& failures) {
    return Recovered::failure(
        fill(bilingual(core.language(),
                       "Ein unterbrochener Wechsel zu „{}“ für {} konnte noch nicht ganz rückgängig gemacht werden "
                       "({}). Sein Protokoll {} bleibt, und der nächste Start macht damit weiter.",
                       "An interrupted switch to “{}” for {} could not be fully undone yet ({}). Its journal {} "
                       "stays, and the next start goes on with it."),
             {journal.change.set_name, journal.change.program_name, joined(failures), file.native()}));
}

// The switch is complete and recorded, but what it leaves to clear could not all go.
Recovered finished_in_part(const CoreContext& core, const path& file, const SwitchJournal& journal,
                           const std::vector<std::string>& failures) {
    return Recovered::failure(
        fill(bilingual(core.language(),
                       "Ein unterbrochener Wechsel zu „{}“ für {} ist abgeschlossen, aber noch nicht alles davon "
                       "konnte aufgeräumt werden ({}). Sein Protokoll {} bleibt, und der nächste Start macht damit "
                       "weiter.",
                       "An interrupted switch to “{}” for {} is complete, but not everything of it could be cleared "
                       "yet ({}). Its journal {} stays, and the next start goes on with it."),
             {journal.change.set_name, journal.change.program_name, joined(failures), file.native()}));
}

// Recovery cannot tell where an original is that a switch cut short may have left at a helper's name,
// or whether the live entry in front of a backup is its copy (stranded_originals.h): the journal stays
// where it is, so that no switch reports success over a switch half made, and the user is told what
// to look at. Only the copies it has shown to be copies (`removed`) are gone.
Recovered kept_for_checking(const CoreContext& core, const path& file, const std::string& what_happened,
                            const std::vector<path>& helpers, const std::vector<path>& removed = {},
                            const std::vector<LeftHelper>& behind_copies = {}) {
    const UiLanguage language = core.language();
    std::string text = what_happened;
    if (!helpers.empty()) {
        text += " " + fill(bilingual(language, "Ein abgebrochener Wechsel hat {} hinterlassen; dort kann ein Original liegen.",
                                     "A switch cut short left {}, where an original may be."),
                           {listed_paths(helpers)});
    }
    for (const LeftHelper& backup : behind_copies) {
        text += " " + fill(bilingual(language,
                                     "{} kann eine Kopie enthalten, die ein abgebrochener Wechsel an die Stelle des "
                                     "Originals gesetzt hat, das als {} aufbewahrt ist.",
                                     "{} may hold a copy that a switch cut short put in place of its original, which "
                                     "is kept as {}."),
                           {backup.target->live.native(), backup.path.native()});
    }
    if (!removed.empty()) {
        text += " " + fill(bilingual(language,
                                     "Nur die Kopien, die er angelegt hatte, darunter kein Original, wurden entfernt: "
                                     "{}; sein Protokoll {} bleibt, und der nächste Start versucht es erneut.",
                                     "Only the copies it had made, none of them an original, were removed: {}; its "
                                     "journal {} stays, and the next start tries again."),
                           {listed_paths(removed), file.native()});
    } else {
        text += " " + fill(bilingual(language,
                                     "Nichts wurde entfernt; sein Protokoll {} bleibt, und der nächste Start versucht "
                                     "es erneut.",
                                     "Nothing was removed; its journal {} stays, and the next start tries again."),
                           {file.native()});
    }
    return Recovered::failure(
        text + " " +
        bilingual(language,
                  "Bitte diese Dateien und die Ziele daneben prüfen; sobald sie enthalten, was sie sollen, kann das "
                  "Protokoll entfernt werden.",
                  "Please check those files and the targets beside them; once they hold what they should, the "
                  "journal can be removed."));
}

// Why the managed folders of the targets could not be looked in, each reason once: the targets of one
// folder share it.
std::string reasons(const std::vector<std::pair<const LookedAtTarget*, std::string>>& unreached) {
    std::vector<std::string> lines;
    for (const auto& [target, why] : unreached) {
        if (std::ranges::find(lines, why) == lines.end()) lines.push_back(why);
    }
    return joined(lines);
}

// The helpers found that may hold an original and are named to the user: superseded markers are
// empty files, and tell nothing.
std::vector<path> may_hold_originals(const LeftHelpers& left) {
    std::vector<path> helpers;
    for (const LeftHelper& helper : left.stranded) helpers.push_back(helper.path);
    for (const LeftHelper& helper : left.maybe_copies) {
        if (!helper.marker) helpers.push_back(helper.path);
    }
    return helpers;
}

// The files of an item are neither as before the switch nor as after it: nothing is removed, and the
// user is told where to look. The write permission lent is given back first; until it is, the journal
// stays for the next start. The journal is set aside only where none of the helpers beside its own
// targets may hold an original.
Recovered left_for_checking(const CoreContext& core, const path& file, const SwitchJournal& journal, const ItemPlan& item,
                            const TargetFolders& folders) {
    if (auto kept = give_back_write(journal.lent, journal.items, false, folders); !kept.empty())
        return not_settled_yet(core, file, joined(kept));
    const std::string what_happened =
        fill(bilingual(core.language(),
                       "Ein unterbrochener Wechsel konnte weder abgeschlossen noch rückgängig gemacht werden: {} passt "
                       "nicht mehr zu seinem Protokoll.",
                       "An interrupted switch could not be finished or undone: {} no longer matches its journal."),
             {item.live.text()});
    // The files changed since the switch: no helper of it shows itself a copy.
    std::vector<LookedAtTarget> targets;
    for (const ItemPlan& planned : journal.items) targets.push_back({planned.live.text(), journal.change.program, {}});
    const LeftHelpers left = helpers_left(core, targets);
    if (!left.unreached.empty()) return not_settled_yet(core, file, reasons(left.unreached));
    if (const auto helpers = may_hold_originals(left); !helpers.empty())
        return kept_for_checking(core, file, what_happened, helpers);
    return unsettled(kept_aside(core, file, what_happened, [&](const path& kept) {
        return fill(bilingual(core.language(),
                              "{} Nichts wurde entfernt; sein Protokoll wurde als {} aufbewahrt. Bitte {} und die "
                              "Hilfsdateien in {} prüfen.",
                              "{} Nothing was removed; its journal was kept as {}. Please check {} and the helper "
                              "files in {}."),
                    {what_happened, kept.native(), item.live.text(), managed_folder_of(item.live.text()).native()});
    }));
}

// state.json as it is, with what the journal recorded: the fingerprints taken while copying. Answers
// the warning of a state.json that had to be moved aside.
Result<std::optional<std::string>> record_in_state_file(const CoreContext& core, const SwitchJournal& journal) {
    using Recorded = Result<std::optional<std::string>>;
    auto loaded = load_state(core);
    if (!loaded) return Recorded::failure(loaded.error());
    State state = std::move(loaded.value().state);
    record_switch(state, journal);
    if (auto saved = save_state(core.files, core.data_folder, state); !saved) {
        return Recorded::failure(
            data_file_error_text(core.language(), core.data_folder, core.data_folder / state_file_name, saved.error()));
    }
    return std::move(loaded.value().warning);
}

// What is left once the files are settled (`failures` says what of that failed): the write
// permission lent goes back, whatever failed (the next start lends it again), then the journal goes.
// Answers what could not be done; the journal then stays for the next start.
std::vector<std::string> close_journal(const CoreContext& core, const path& file, const JournalNames& names,
                                       const SwitchJournal& journal, bool placed, const TargetFolders& folders,
                                       std::vector<std::string> failures) {
    const auto not_given_back = give_back_write(journal.lent, journal.items, placed, folders);
    failures.insert(failures.end(), not_given_back.begin(), not_given_back.end());
    if (!failures.empty()) return failures;
    if (auto removed = remove_journal(core, names); !removed)
        failures.push_back(journal_error(core, file, removed.error()).message);
    return failures;
}

// What finishing a placed switch cleared of what it had left, where anything was.
std::optional<std::string> cleared_note(UiLanguage language, const std::vector<path>& helpers,
                                        const std::vector<path>& writable) {
    if (helpers.empty() && writable.empty()) return std::nullopt;
    std::string what = listed_paths(helpers);
    for (const path& folder : writable) {
        if (!what.empty()) what += ", ";
        what += fill(bilingual(language, "{} (wieder schreibgeschützt)", "{} (read-only again)"), {folder.native()});
    }
    return fill(bilingual(language, "Was der Wechsel hinterlassen hatte, wurde aufgeräumt: {}.",
                          "What the switch had left behind was cleared: {}."),
                {what});
}

// A placed switch is complete. state.json records it first; only then are its helpers cleared and the
// journal removed, so a start cut short anywhere in this does the same again.
Recovered finish(const CoreContext& core, const path& file, const JournalNames& names, const SwitchJournal& journal,
                 const TargetFolders& folders) {
    for (const ItemPlan& item : journal.items) {
        auto placed = placed_as_planned(item, folders);
        if (!placed) return not_settled_yet(core, file, placed.error().message);
        if (!placed.value()) return left_for_checking(core, file, journal, item, folders);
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
    // What a clearing cut short left, to be told once it is cleared.
    auto helpers_left = superseded_left(journal.items, folders);
    const auto writable_left = still_writable(journal.lent, journal.items, folders);
    // Its folders as the switch had them: what it gave back before it stopped is lent again.
    auto failures = lend_write_again(journal.lent, journal.items, true, folders);
    CleanedUp cleaned;
    if (failures.empty()) {
        cleaned = clean_up(journal.items, folders);
        failures = cleaned.failures;
    }
    const auto left = close_journal(core, file, names, journal, true, folders, std::move(failures));
    if (!left.empty()) return finished_in_part(core, file, journal, left);
    std::vector<std::string> lines{fill(bilingual(core.language(),
                                                  "Ein unterbrochener Wechsel wurde abgeschlossen: „{}“ ist jetzt für "
                                                  "{} aktiv.",
                                                  "An interrupted switch was completed: “{}” is now active for {}."),
                                        {journal.change.set_name, journal.change.program_name})};
    // An entry at a helper's name that the switch did not put there stays, and is named as such.
    if (!cleaned.left.empty()) {
        const auto still_there = superseded_left(journal.items, folders);
        std::erase_if(helpers_left, [&](const path& p) { return std::ranges::find(still_there, p) != still_there.end(); });
    }
    if (auto cleared = cleared_note(core.language(), helpers_left, writable_left)) lines.push_back(*cleared);
    if (recorded.value()) lines.push_back(*recorded.value());
    lines.insert(lines.end(), cleaned.left.begin(), cleaned.left.end());
    return lines;
}

// When the folder at `p` was made: nothing where nothing is there, or its file system does not say.
Result<std::optional<std::int64_t>, std::string> born_at(const TargetFolders& folders, const path& p) {
    using Born = Result<std::optional<std::int64_t>, std::string>;
    const auto failed = [&](IoError error) { return Born::failure(failure_line(folders.language(), p, error)); };
    const auto missing = [](IoError error) {
        return error.code == ENOENT || error.code == ENOTDIR || error.code == ELOOP || error.code == EXDEV;
    };
    FolderHandle opened;
    const OpenFolder* folder = folders.held(p);
    if (folder == nullptr) {
        auto where = folders.locate(p);
        if (!where) return missing(where.error()) ? Born(std::nullopt) : failed(where.error());
        auto open = folders.ops().open_folder(*where.value().folder, where.value().name);
        if (!open) return missing(open.error()) ? Born(std::nullopt) : failed(open.error());
        opened = std::move(open.value());
        folder = opened.get();
    }
    auto info = folders.ops().folder_info(*folder);
    if (!info) return failed(info.error());
    if (info.value().born_ns == 0) return Born(std::nullopt);
    return Born(info.value().born_ns);
}

// Of the folders an item says its switch made, only those born since it began are its own: a damaged
// or stale journal may name the user's folders above the managed folder, and they stay. A folder
// that was there before the switch has none of its folders above it made by the switch either. A
// journal that does not say when its switch began (an older build's, or a damaged or planted one)
// proves no folder above the managed folder its own; the managed folder, the last, goes only where
// it is empty.
Status<std::string> keep_to_folders_made(ItemPlan& item, std::int64_t begun_ns, const TargetFolders& folders) {
    if (item.new_folders.empty()) return {};
    if (begun_ns == 0) {
        item.new_folders = {item.new_folders.back()};
        return {};
    }
    std::vector<path> made;
    for (const path& folder : item.new_folders) {
        auto born = born_at(folders, folder);
        if (!born) return Status<std::string>::failure(born.error());
        if (born.value() && *born.value() < begun_ns - clock_leeway_ns) {
            made.clear();
        } else {
            made.push_back(folder);
        }
    }
    item.new_folders = std::move(made);
    return {};
}

// A switch that was not placed is taken back, step by step as far as it got, so a start cut short
// anywhere in this finds the files at an earlier point of the same plan and goes on: the journal
// records what the undo decided before it acts on it.
Recovered undo(const CoreContext& core, const path& file, const JournalNames& names, SwitchJournal& journal,
               const TargetFolders& folders) {
    std::vector<std::size_t> done;
    for (ItemPlan& item : journal.items) {
        const auto count = steps_done(item, folders);
        if (!count) return not_settled_yet(core, file, count.error().message);
        if (!count.value()) return left_for_checking(core, file, journal, item, folders);
        if (auto kept = keep_to_folders_made(item, journal.begun_ns, folders); !kept)
            return not_settled_yet(core, file, kept.error());
        done.push_back(*count.value());
    }
    const auto record = [&]() -> Status<SwitchError> { return write_journal(core, journal, names); };
    auto failures = lend_write_again(journal.lent, journal.items, false, folders);
    UndoneSteps undone;
    if (failures.empty())
        undone = undo_plans(journal.items, done, folders, journal.lent, UndoOf::InterruptedSwitch,
                            journal.begun_ns, record);
    failures.insert(failures.end(), undone.failures.begin(), undone.failures.end());
    if (!failures.empty()) failures.insert(failures.end(), undone.notes.begin(), undone.notes.end());
    const auto left = close_journal(core, file, names, journal, false, folders, std::move(failures));
    if (!left.empty()) return undone_in_part(core, file, journal, left);
    std::vector<std::string> lines{fill(bilingual(core.language(),
                                                  "Ein unterbrochener Wechsel zu „{}“ für {} wurde rückgängig "
                                                  "gemacht; die Dateien sind wieder wie vorher.",
                                                  "An interrupted switch to “{}” for {} was undone; the files are as "
                                                  "they were before it."),
                                        {journal.change.set_name, journal.change.program_name})};
    lines.insert(lines.end(), undone.notes.begin(), undone.notes.end());
    return lines;
}

using Deadline = std::chrono::steady_clock::time_point;

// Reaches and locks the folders the journal names, as its switch did: the folder of each target and
// the folders above that the switch created. A target's folder that is not there, and that the switch
// did not make, may hold an original once it is back (a drive not mounted yet, a folder renamed for a
// while): nothing can be told of its files until then.
Status<std::string> reach_folders(const CoreContext& core, const SwitchJournal& journal, TargetFolders& folders,
                                  Deadline deadline) {
    for (const ItemPlan& item : journal.items) {
        if (auto reached = folders.reach(parent_of(item.live.text())); !reached)
            return Status<std::string>::failure(reached.error().message);
        for (const path& created : item.new_folders) {
            if (auto reached = folders.reach(parent_of(created)); !reached)
                return Status<std::string>::failure(reached.error().message);
        }
    }
    if (auto locked = folders.lock(left_until(deadline)); !locked)
        return Status<std::string>::failure(locked.error().message);
    for (const ItemPlan& item : journal.items) {
        const path folder = parent_of(item.live.text());
        if (folders.held(folder) == nullptr && std::ranges::find(item.new_folders, folder) == item.new_folders.end())
            return Status<std::string>::failure(folder_not_there_text(core.language(), folder));
    }
    return {};
}

// Why a journal was not settled, and the programs whose switches wait for it; none: every program's
// do, for the journal lies where the next switch writes its own.
struct NotSettled {
    std::string reason;
    std::vector<Id> programs;
};
using Settled = Result<std::vector<std::string>, NotSettled>;

std::vector<Id> just(std::optional<Id> program) { return program ? std::vector<Id>{*program} : std::vector<Id>{}; }

Settled waits_for(Recovered recovered, std::vector<Id> programs) {
    if (recovered) return std::move(recovered.value());
    return Settled::failure({std::move(recovered.error()), std::move(programs)});
}
Settled waits_for(Recovered recovered, std::optional<Id> program) { return waits_for(std::move(recovered), just(program)); }

// A damaged journal set aside, or why it could not be: then it waits where it is.
Settled told(Told aside, std::optional<Id> waiting) {
    if (aside) return std::vector<std::string>{std::move(aside.value())};
    return Settled::failure({std::move(aside.error()), just(waiting)});
}

// A damaged journal that waits for `programs` moves to the names of one of them, where none of that
// program waits yet, so that the next switch of another finds its own names free; the journal where
// it is then blocks the program of those names too. A run with administrator rights keeps its own
// where it is. `said` words the wait, given where the journal is.
template <class Said>
Settled wait_damaged(const CoreContext& core, const JournalNames& names, const FoundJournal& found,
                     std::optional<Id> waiting, std::vector<Id> programs, const Said& said) {
    const bool users_own = core.journals() == core.data_folder;
    const auto stays = [&](const path& file, std::optional<Id> holder) {
        if (holder && std::ranges::find(programs, *holder) == programs.end()) programs.push_back(*holder);
        // Where the running switch's journal lies, the next switch of any program would write its own.
        if (!holder && users_own) programs.clear();
        return Settled::failure({said(file), std::move(programs)});
    };
    if (!users_own || (waiting && std::ranges::find(programs, *waiting) != programs.end()))
        return stays(found.file, waiting);
    for (const Id program : programs) {
        const JournalNames to = waiting_journal_names(program);
        auto there = find_journal(core, to);
        // A start that went by the unplaced journal beside this damaged placed one moved it there: the
        // two wait together, as the switch left them.
        if (!there || (there.value() && (there.value()->placed || !found.placed))) continue;
        if (auto moved = move_journal_file(core, names, found.placed, to); !moved)
            return waits_for(not_settled_yet(core, found.file, failure_line(core.language(), found.file, moved.error())),
                             waiting);
        return stays(core.journals() / (found.placed ? to.placed : to.unplaced), program);
    }
    return stays(found.file, waiting);
}

// A damaged journal set aside, naming the helpers of a switch under way left beside kept originals,
// which the next switch of each target keeps under names of their own, and the folders it may have
// lent write permission to (`lent`).
Settled set_aside_naming(const CoreContext& core, Told aside, const LeftHelpers& left, const std::string& lent,
                         std::optional<Id> waiting) {
    if (aside && !left.beside_kept.empty()) {
        aside.value() += " " + fill(bilingual(core.language(), "Hilfsdateien des Wechsels bleiben, wie sie sind: {}.",
                                              "Helper files of the switch stay as they are: {}."),
                                    {listed_paths(left.beside_kept)});
    }
    if (aside) aside.value() += lent;
    return told(std::move(aside), waiting);
}

// The programs state.json names a set of as live; none where it cannot be read now. It is only read:
// a corrupted one is moved aside by the switch that loads it.
std::vector<Id> programs_with_sets_live(const CoreContext& core) {
    auto text = read_data_file(core.files, core.language(), core.data_folder / state_file_name);
    if (!text || !text.value()) return {};
    auto state = parse_state(*text.value());
    if (!state) return {};
    std::vector<Id> programs;
    for (const auto& [program, set] : state.value().active) programs.push_back(program);
    return programs;
}

// A journal that cannot be read names nothing to go by: the helpers beside config.json's targets are
// looked at instead (stranded_originals.h). Where none may hold an original, the journal is set aside,
// the copies shown to be copies removed first; where one may, or a copy of the switch may be live in
// front of a backup that a later Default would not give back, or a target's folder cannot be looked
// in, it waits under the programs of those targets, naming them, and blocks no other. Either way the
// folders it may have lent write permission to are named, for it cannot give that back. Only when
// config.json cannot be read can nothing be told.
Settled damaged(const CoreContext& core, const JournalNames& names, const FoundJournal& found, const std::string& reason,
                Deadline deadline, std::optional<Id> only_program, std::optional<Id> waiting) {
    const path& file = found.file;
    const auto programs = programs_on_disk(core);
    if (!programs) return waits_for(not_settled_yet(core, file, programs.error()), waiting);
    // An elevated run reads no set version with its own rights: no helper shows itself a copy to it.
    const auto targets = targets_of(core, programs.value(), only_program, !only_program, programs_with_sets_live(core));
    const LeftHelpers left = helpers_left(core, targets, CutShort::Unknown);
    // Looked at once every copy that goes is gone.
    const auto lent = [&] { return maybe_lent_text(core.language(), folders_maybe_lent(core, targets)); };
    if (left.empty()) return set_aside_naming(core, left_as_it_is(core, file, reason), left, lent(), waiting);
    const std::string what_happened =
        fill(bilingual(core.language(),
                       "Ein unterbrochener Wechsel konnte weder abgeschlossen noch rückgängig gemacht werden ({}).",
                       "An interrupted switch could not be finished or undone ({})."),
             {reason});
    if (!left.unreached.empty()) {
        return wait_damaged(core, names, found, waiting, left.programs(), [&](const path& at) {
            return not_settled_yet(core, at, reasons(left.unreached)).error() + lent();
        });
    }
    const RemovedCopies removed = remove_copies(core, left.maybe_copies, deadline);
    if (!removed.failures.empty()) {
        return wait_damaged(core, names, found, waiting, left.programs(), [&](const path& at) {
            return not_settled_yet(core, at, joined(removed.failures)).error() + lent();
        });
    }
    const LeftHelpers still_there{left.stranded, removed.kept, left.behind_copies, {}, {}};
    if (!still_there.empty()) {
        return wait_damaged(core, names, found, waiting, still_there.programs(), [&](const path& at) {
            return kept_for_checking(core, at, what_happened, may_hold_originals(still_there), removed.removed,
                                     still_there.behind_copies)
                       .error() +
                   lent();
        });
    }
    // Superseded markers alone are nothing to tell of.
    if (removed.removed.empty()) return set_aside_naming(core, left_as_it_is(core, file, reason), left, lent(), waiting);
    const std::string removed_copies =
        fill(bilingual(core.language(),
                       "Ein unterbrochener Wechsel konnte nicht ausgeführt werden ({}); die Kopien, die er angelegt "
                       "hatte, darunter kein Original, wurden entfernt: {}.",
                       "An interrupted switch could not be carried out ({}); the copies it had made, none of them an "
                       "original, were removed: {}."),
             {reason, listed_paths(removed.removed)});
    return set_aside_naming(core,
                            kept_aside(core, file, removed_copies,
                                       [&](const path& kept) {
                                           return fill(bilingual(core.language(),
                                                                 "{} Sein Protokoll wurde als {} aufbewahrt.",
                                                                 "{} Its journal was kept as {}."),
                                                       {removed_copies, kept.native()});
                                       }),
                            left, lent(), waiting);
}

// Settles the journal found under `names` where the journals are; `waiting`: it is the journal that
// waits under that program's names. The running switch's journal moves to its program's names first,
// once that is known and nothing says it is to be left as it is: what cannot be settled now waits
// there, and the other programs switch meanwhile. A run with administrator rights settles its own
// journal where it is.
Settled settle_journal(const CoreContext& core, const JournalNames& names, const FoundJournal& found, Deadline deadline,
                       std::optional<Id> only_program, std::optional<Id> waiting) {
    path file = found.file;
    auto text = core.files.read_file(file);
    if (!text) return waits_for(not_settled_yet(core, file, io_error_text(core.language(), text.error())), waiting);
    auto journal = parse_journal(core.language(), text.value());
    if (!journal) return damaged(core, names, found, journal.error(), deadline, only_program, waiting);
    const Id program = journal.value().change.program;
    if (waiting && program != *waiting) {
        return waits_for(unsettled(left_as_it_is(core, file,
                                                 bilingual(core.language(), "es gehört zu einem anderen Programm",
                                                           "it belongs to another program"))),
                         waiting);
    }
    auto checked = check_journal(core.files, core.language(), journal.value(), only_program);
    if (!checked && !checked.error().for_now)
        return waits_for(unsettled(left_as_it_is(core, file, checked.error().reason)), program);
    JournalNames at = names;
    if (!only_program && !waiting) {
        at = waiting_journal_names(program);
        if (auto moved = move_journal(core, names, found.placed, at); !moved)
            return waits_for(not_settled_yet(core, file, failure_line(core.language(), file, moved.error())),
                             std::vector<Id>{});
        file = core.journals() / (found.placed ? at.placed : at.unplaced);
    }
    if (!checked) return waits_for(not_settled_yet(core, file, checked.error().reason), program);
    TargetFolders folders(core.files, core.identity.user, core.language());
    // Nothing is changed before every folder is reached.
    if (auto reached = reach_folders(core, journal.value(), folders, deadline); !reached)
        return waits_for(not_settled_yet(core, file, reached.error()), program);
    if (found.placed) return waits_for(finish(core, file, at, journal.value(), folders), program);
    return waits_for(undo(core, file, at, journal.value(), folders), program);
}

// The journal under `names` to settle next: the one found, unless that is a placed journal that
// cannot be read as one while the unplaced journal beside it, which may tell what the switch did, is
// still there.
Result<FoundJournal> next_journal(const CoreContext& core, const JournalNames& names, FoundJournal found) {
    if (!found.placed) return found;
    const path unplaced = core.journals() / names.unplaced;
    auto beside = core.files.entry_info(unplaced);
    if (!beside) return Result<FoundJournal>::failure(system_error_text(core.language(), beside.error()));
    if (beside.value().type == EntryType::Missing) return found;
    auto text = core.files.read_file(found.file);
    if (!text || parse_journal(core.language(), text.value())) return found;
    return FoundJournal{unplaced, false};
}

// Adds what settling one journal came to; why not, when nothing can be settled now.
std::optional<std::string> take(Settled settled, Recovery& recovery) {
    if (settled) {
        recovery.settled.insert(recovery.settled.end(), settled.value().begin(), settled.value().end());
        return std::nullopt;
    }
    if (settled.error().programs.empty()) return std::move(settled.error().reason);
    for (const Id program : settled.error().programs) recovery.waiting.push_back({program, settled.error().reason});
    return std::nullopt;
}

}  // namespace

Result<Recovery> recover_interrupted_switches(const CoreContext& core, Deadline deadline,
                                              std::optional<Id> only_program) {
    Recovery recovery;
    // The programs that waited before this start: a journal that goes to wait now was tried just now.
    std::vector<Id> waited;
    if (!only_program) {
        auto waiting = programs_with_waiting_journals(core.files, core.journals());
        if (!waiting) return Result<Recovery>::failure(system_error_text(core.language(), waiting.error()));
        waited = std::move(waiting.value());
    }
    // The journals that waited first: a damaged placed journal beside the unplaced one that a start
    // moved to its program's names (a start cut short there leaves it where the next switch writes its
    // own) can be told only once that one is settled.
    for (const Id program : waited) {
        const JournalNames names = waiting_journal_names(program);
        remove_stale_temporary_files(core.files, core.journals(), {names.unplaced, names.placed});
        auto there = find_journal(core, names);
        if (!there) return Result<Recovery>::failure(system_error_text(core.language(), there.error()));
        if (!there.value()) continue;
        auto next = next_journal(core, names, *there.value());
        if (!next) return Result<Recovery>::failure(std::move(next.error()));
        if (auto failed = take(settle_journal(core, names, next.value(), deadline, std::nullopt, program), recovery))
            return Result<Recovery>::failure(std::move(*failed));
    }
    // A damaged placed journal may leave the unplaced one beside it for a second round, and that one a
    // third; a journal that stays where it is ends the rounds.
    std::optional<FoundJournal> last;
    for (int round = 0; round < 3; ++round) {
        auto found = find_journal(core);
        if (!found) return Result<Recovery>::failure(system_error_text(core.language(), found.error()));
        if (!found.value()) break;
        auto next = next_journal(core, running_journal_names(), *found.value());
        if (!next) return Result<Recovery>::failure(std::move(next.error()));
        if (last && last->file == next.value().file) break;
        last = next.value();
        if (auto failed = take(settle_journal(core, running_journal_names(), *last, deadline, only_program, std::nullopt),
                               recovery))
            return Result<Recovery>::failure(std::move(*failed));
    }
    // A run with administrator rights has its own journal alone where its journals are.
    if (only_program && !recovery.waiting.empty())
        return Result<Recovery>::failure(std::move(recovery.waiting.front().reason));
    return recovery;
}

}  // namespace quendrel
