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
#include "paths/io_error.h"
#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "switcher/journal_check.h"
#include "switcher/lent_write.h"
#include "switcher/plan_progress.h"
#include "switcher/state_change.h"
#include "switcher/switch_journal_file.h"
#include "switcher/switch_session.h"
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

std::string listed(const std::vector<path>& paths) {
    std::string text;
    for (const path& p : paths) text += (text.empty() ? "" : ", ") + p.native();
    return text;
}

std::string failure_line(UiLanguage language, const path& p, IoError error) {
    return p.native() + ": " + io_error_text(language, error);
}

// The journal is moved aside like a corrupted data file and left for the user to look at, beside the
// data files; `said` words what happened, given where the journal now is. A journal of a run with
// administrator rights leaves that run's folder so, and the user's own runs find nothing left there.
template <class Said>
Recovered kept_aside(const CoreContext& core, const path& file, const std::string& what_happened, const Said& said) {
    const path kept = broken_file_name(core, core.data_folder / file.filename());
    if (auto moved = core.files.rename(file, kept); !moved) {
        return Recovered::failure(
            fill(bilingual(core.language(), "{} Sein Protokoll {} konnte nicht beiseitegelegt werden: {}",
                           "{} Its journal {} could not be moved aside: {}"),
                 {what_happened, file.native(), io_error_text(core.language(), moved.error())}));
    }
    return Recovered::failure(said(kept));
}

// Nothing of the journal is carried out, ever: it is damaged, or names what no switch of config.json's
// programs could have touched.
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

// Recovery cannot tell where an original is that a switch cut short may have left at a helper's name
// (stranded_originals.h): the journal stays where it is, so that no switch reports success over a
// switch half made, and the user is told what to look at.
Recovered kept_for_checking(const CoreContext& core, const path& file, const std::string& what_happened,
                            const std::vector<path>& helpers) {
    return Recovered::failure(
        fill(bilingual(core.language(),
                       "{} Ein abgebrochener Wechsel hat {} hinterlassen; dort kann ein Original liegen. "
                       "Nichts wurde entfernt; sein Protokoll {} bleibt, und der nächste Start versucht es erneut. "
                       "Bitte diese Dateien und die Ziele daneben prüfen; sobald sie enthalten, was sie sollen, kann "
                       "das Protokoll entfernt werden.",
                       "{} A switch cut short left {}, where an original may be. Nothing was "
                       "removed; its journal {} stays, and the next start tries again. Please check those files and "
                       "the targets beside them; once they hold what they should, the journal can be removed."),
             {what_happened, listed(helpers), file.native()}));
}

// The files of an item are neither as before the switch nor as after it: nothing is removed, and the
// user is told where to look. The write permission lent is given back first; until it is, the journal
// stays for the next start. The journal is set aside only where no original may be stranded.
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
    const auto programs = programs_on_disk(core);
    if (!programs) return not_settled_yet(core, file, programs.error());
    auto helpers = stranded_originals(core, programs.value(), journal.change.program, true);
    if (!helpers) return not_settled_yet(core, file, helpers.error());
    if (!helpers.value().stranded.empty()) return kept_for_checking(core, file, what_happened, helpers.value().stranded);
    return kept_aside(core, file, what_happened, [&](const path& kept) {
        return fill(bilingual(core.language(),
                              "{} Nichts wurde entfernt; sein Protokoll wurde als {} aufbewahrt. Bitte {} und die "
                              "Hilfsdateien in {} prüfen.",
                              "{} Nothing was removed; its journal was kept as {}. Please check {} and the helper "
                              "files in {}."),
                    {what_happened, kept.native(), item.live.text(), managed_folder_of(item.live.text()).native()});
    });
}

// A journal that cannot be read, whose switch left copies beside originals: they go before the journal
// does, so that a start cut short in between finds them again, and the journal is set aside.
Recovered aside_without_copies(const CoreContext& core, const path& file, const std::string& reason,
                               const std::vector<path>& copies) {
    if (auto left = remove_copies(core, copies); !left.empty()) return not_settled_yet(core, file, joined(left));
    const std::string what_happened =
        fill(bilingual(core.language(),
                       "Ein unterbrochener Wechsel konnte nicht ausgeführt werden ({}); die Kopien, die er angelegt "
                       "hatte, darunter kein Original, wurden entfernt: {}.",
                       "An interrupted switch could not be carried out ({}); the copies it had made, none of them an "
                       "original, were removed: {}."),
             {reason, listed(copies)});
    return kept_aside(core, file, what_happened, [&](const path& kept) {
        return fill(bilingual(core.language(), "{} Sein Protokoll wurde als {} aufbewahrt.", "{} Its journal was kept as {}."),
                    {what_happened, kept.native()});
    });
}

// A journal that cannot be read is of no use, and is set aside, unless its switch may have left an
// original stranded.
Recovered damaged(const CoreContext& core, const path& file, const std::string& reason, std::optional<Id> only_program) {
    const auto programs = programs_on_disk(core);
    if (!programs) return not_settled_yet(core, file, programs.error());
    // An elevated run (the one with `only_program`) reads no set version with its own rights: it
    // compares nothing, and takes every helper for one that may hold an original.
    auto helpers = stranded_originals(core, programs.value(), only_program, only_program.has_value());
    if (!helpers) return not_settled_yet(core, file, helpers.error());
    const LeftHelpers& left = helpers.value();
    if (left.stranded.empty() && left.copies.empty()) return left_as_it_is(core, file, reason);
    if (left.stranded.empty()) return aside_without_copies(core, file, reason, left.copies);
    const std::string what_happened =
        fill(bilingual(core.language(),
                       "Ein unterbrochener Wechsel konnte weder abgeschlossen noch rückgängig gemacht werden ({}).",
                       "An interrupted switch could not be finished or undone ({})."),
             {reason});
    return kept_for_checking(core, file, what_happened, left.stranded);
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
    std::string what = listed(helpers);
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
    const auto helpers_left = superseded_left(journal.items, folders);
    const auto writable_left = still_writable(journal.lent, journal.items, folders);
    // Its folders as the switch had them: what it gave back before it stopped is lent again.
    auto failures = lend_write_again(journal.lent, journal.items, true, folders);
    if (failures.empty()) failures = clean_up(journal.items, folders);
    const auto left = close_journal(core, file, names, journal, true, folders, std::move(failures));
    if (!left.empty()) return finished_in_part(core, file, journal, left);
    std::vector<std::string> lines{fill(bilingual(core.language(),
                                                  "Ein unterbrochener Wechsel wurde abgeschlossen: „{}“ ist jetzt für "
                                                  "{} aktiv.",
                                                  "An interrupted switch was completed: “{}” is now active for {}."),
                                        {journal.change.set_name, journal.change.program_name})};
    if (auto cleared = cleared_note(core.language(), helpers_left, writable_left)) lines.push_back(*cleared);
    if (recorded.value()) lines.push_back(*recorded.value());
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
    if (failures.empty()) undone = undo_plans(journal.items, done, folders, journal.lent, UndoOf::InterruptedSwitch, record);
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

// Reaches and locks the folders the journal names, as its switch did: the folder of each target and
// the folders above that the switch created.
Status<std::string> reach_folders(const SwitchJournal& journal, TargetFolders& folders,
                                  std::chrono::milliseconds lock_wait) {
    for (const ItemPlan& item : journal.items) {
        if (auto reached = folders.reach(parent_of(item.live.text())); !reached)
            return Status<std::string>::failure(reached.error().message);
        for (const path& created : item.new_folders) {
            if (auto reached = folders.reach(parent_of(created)); !reached)
                return Status<std::string>::failure(reached.error().message);
        }
    }
    if (auto locked = folders.lock(lock_wait); !locked) return Status<std::string>::failure(locked.error().message);
    return {};
}

// Why a journal was not settled, and the program whose switches wait for it; none known: every
// program's do.
struct NotSettled {
    std::string reason;
    std::optional<Id> program;
};
using Settled = Result<std::vector<std::string>, NotSettled>;

Settled waits_for(Recovered recovered, std::optional<Id> program) {
    if (recovered) return std::move(recovered.value());
    return Settled::failure({std::move(recovered.error()), program});
}

// Settles the journal found under `names` where the journals are; `waiting`: it is the journal that
// waits under that program's names. The running switch's journal moves to its program's names first,
// once that is known and nothing says it is to be left as it is: what cannot be settled now waits
// there, and the other programs switch meanwhile. A run with administrator rights settles its own
// journal where it is.
Settled settle_journal(const CoreContext& core, const JournalNames& names, const FoundJournal& found,
                       std::chrono::milliseconds lock_wait, std::optional<Id> only_program, std::optional<Id> waiting) {
    path file = found.file;
    auto text = core.files.read_file(file);
    if (!text) return waits_for(not_settled_yet(core, file, io_error_text(core.language(), text.error())), waiting);
    auto journal = parse_journal(core.language(), text.value());
    if (!journal) return waits_for(damaged(core, file, journal.error(), only_program), waiting);
    const Id program = journal.value().change.program;
    if (waiting && program != *waiting) {
        return waits_for(left_as_it_is(core, file, bilingual(core.language(), "es gehört zu einem anderen Programm",
                                                             "it belongs to another program")),
                         waiting);
    }
    // What the journal is checked against: until config.json can be read, nothing can be judged.
    const auto programs = programs_on_disk(core);
    if (!programs) return waits_for(not_settled_yet(core, file, programs.error()), std::nullopt);
    auto checked = check_journal(core.files, core.language(), core.folders, journal.value(), programs.value(), only_program);
    if (!checked && !checked.error().for_now) return waits_for(left_as_it_is(core, file, checked.error().reason), program);
    JournalNames at = names;
    if (!only_program && !waiting) {
        at = waiting_journal_names(program);
        if (auto moved = move_journal(core, names, found.placed, at); !moved)
            return waits_for(not_settled_yet(core, file, failure_line(core.language(), file, moved.error())), std::nullopt);
        file = core.journals() / (found.placed ? at.placed : at.unplaced);
    }
    if (!checked) return waits_for(not_settled_yet(core, file, checked.error().reason), program);
    TargetFolders folders(core.files, core.identity.user, core.language());
    // Nothing is changed before every folder is reached.
    if (auto reached = reach_folders(journal.value(), folders, lock_wait); !reached)
        return waits_for(not_settled_yet(core, file, reached.error()), program);
    if (found.placed) return waits_for(finish(core, file, at, journal.value(), folders), program);
    return waits_for(undo(core, file, at, journal.value(), folders), program);
}

// Adds what settling one journal came to; why not, when nothing can be settled now.
std::optional<std::string> take(Settled settled, Recovery& recovery) {
    if (settled) {
        recovery.settled.insert(recovery.settled.end(), settled.value().begin(), settled.value().end());
        return std::nullopt;
    }
    if (!settled.error().program) return std::move(settled.error().reason);
    recovery.waiting.push_back({*settled.error().program, std::move(settled.error().reason)});
    return std::nullopt;
}

bool already_waiting(const Recovery& recovery, Id program) {
    return std::ranges::any_of(recovery.waiting, [program](const WaitingJournal& left) { return left.program == program; });
}

}  // namespace

Result<Recovery> recover_interrupted_switches(const CoreContext& core, std::chrono::milliseconds lock_wait,
                                              std::optional<Id> only_program) {
    const auto deadline = std::chrono::steady_clock::now() + lock_wait;
    Recovery recovery;
    auto found = find_journal(core);
    if (!found) return Result<Recovery>::failure(system_error_text(core.language(), found.error()));
    if (found.value()) {
        if (auto failed = take(settle_journal(core, running_journal_names(), *found.value(), lock_wait, only_program,
                                              std::nullopt),
                               recovery))
            return Result<Recovery>::failure(std::move(*failed));
    }
    // A run with administrator rights has its own journal alone where its journals are.
    if (only_program) {
        if (!recovery.waiting.empty()) return Result<Recovery>::failure(std::move(recovery.waiting.front().reason));
        return recovery;
    }
    auto waiting = programs_with_waiting_journals(core.files, core.journals());
    if (!waiting) return Result<Recovery>::failure(system_error_text(core.language(), waiting.error()));
    for (const Id program : waiting.value()) {
        if (already_waiting(recovery, program)) continue;  // tried just now
        const JournalNames names = waiting_journal_names(program);
        remove_stale_temporary_files(core.files, core.journals(), {names.unplaced, names.placed});
        auto there = find_journal(core, names);
        if (!there) return Result<Recovery>::failure(system_error_text(core.language(), there.error()));
        if (!there.value()) continue;
        if (auto failed = take(settle_journal(core, names, *there.value(), left_until(deadline), std::nullopt, program),
                               recovery))
            return Result<Recovery>::failure(std::move(*failed));
    }
    return recovery;
}

}  // namespace quendrel
