// Every call of a switch from the command line stopped (as by a kill) or failed, one case each, and
// then, before the next start, the world changes under the program: its targets' folder or its sets'
// folder is away for a while (a drive not mounted yet, a folder renamed for a moment), config.json
// lacks the program, a target or a set for a while, a set's file is changed, state.json comes back
// from an earlier switch and the user edits the live file, or the live file is rewritten by its
// program; alone or with the journal damaged (emptied or zero-filled). The program's folder and its
// folder target are read-only, and a second program shares the data folder. Then starts of the
// command line: the second program's switch while the change lasts (and, where the change is undone
// later and config.json still gives the program all its targets, the program's own Default), the
// second program's again once the change is undone, then the program's Default and a set. Whatever
// happened:
//  - no byte of an original or of a set's version is lost: each is live, in a managed folder or among
//    the sets, where the user can find it;
//  - no journal is set aside while its targets' folder is away or an original lies neither live nor
//    as its backup, and a journal the program wrote itself is never set aside unless its live file
//    was changed since;
//  - the second program switches whatever becomes of the first's journal;
//  - a start that leaves a journal, or sets one aside, says so; a journal left at the end names a
//    helper that holds an original, or, where it was damaged, one that holds no set's version;
//  - a switch that exits 0 leaves every target as asked, with its mode, the read-only folders
//    read-only again, and state.json naming the set; Default exits 0 only with every original live,
//    or, while the targets' folder is away, only where state.json named it already and it changed
//    nothing.
// One set is made as a copy of the originals, as "Copy" makes a set's version.
// The test suite runs a small sample of each scenario; QUENDREL_FULL_SWEEP=1 takes every call
// (scripts/sweep).

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "paths/managed_folder.h"
#include "platform/fake/faulty_file_ops.h"
#include "platform/scripted_message_boxes.h"
#include "support/case_name.h"
#include "sweep_faults.h"
#include "sweep_world.h"
#include "switcher/switch_journal_file.h"
#include "switcher/tree_snapshot.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

// What becomes of the world between the stop and the next start.
enum class Change {
    Nothing,
    TargetsFolderAway,  // renamed away, and back once the first starts have run
    SetsFolderAway,     // the same
    ProgramRemoved,     // from config.json, and put back the same way
    TargetRemoved,      // the file target, with its versions
    SetRemoved,         // the set switched to (or from, for a switch to Default)
    SetFileChanged,     // that set's file gets new contents, for good
    StateStale,         // state.json as B left it; the user edits the live file and says Yes to keeping it
    LiveRewritten       // the live file's program writes it anew
};

struct ChangedWorldScenario {
    std::string name;
    Id from;
    Id to;
    Change change = Change::Nothing;
    bool journal_damaged = false;  // the journal, where one is left, is emptied or zero-filled besides
    std::size_t turn = 0;          // its place in the table: which error and move its sample takes
};

// A failing case is named by its scenario, not by the bytes of the record.
void PrintTo(const ChangedWorldScenario& scenario, std::ostream* out) { *out << scenario.name; }

bool lasts_until_undone(Change change) {
    return change == Change::TargetsFolderAway || change == Change::SetsFolderAway ||
           change == Change::ProgramRemoved || change == Change::TargetRemoved || change == Change::SetRemoved;
}

// Whether config.json still gives the program all its targets while the change lasts.
bool program_whole_meanwhile(Change change) {
    return change != Change::ProgramRemoved && change != Change::TargetRemoved;
}

// Answers every question about edits with `edits` and closes every other box, whatever comes first.
class AnsweringEdits final : public ScriptedMessageBoxes {
public:
    explicit AnsweringEdits(BoxAnswer edits) : edits_(edits) {}
    BoxAnswer show(const BoxParent& parent, BoxLevel level, BoxButtons buttons, const std::string& text) override {
        (void)ScriptedMessageBoxes::show(parent, level, buttons, text);
        return buttons == BoxButtons::YesNoCancel ? edits_ : closed_answer(buttons);
    }

private:
    BoxAnswer edits_;
};

const char* set_name(Id set) { return set == sweep_a ? "A" : set == sweep_b ? "B" : "C"; }

// The targets as they are live: every entry of the program's folder but its managed folder, with type,
// mode and bytes, and the folder's own mode under "."; only "." then, "missing", where it is away.
TreeSnapshot live_targets(const SweepWorld& world) {
    if (!fs::is_directory(world.app())) return {{".", "missing"}};
    TreeSnapshot live{{".", describe_entry(world.app())}};
    for (const auto& [path, entry] : snapshot(world.app())) {
        if (!in_managed_folder(path)) live[path] = entry;
    }
    return live;
}

// What the targets hold with `set` live: the originals for Default, else the set's versions as they
// are now, in the program's folder as made.
TreeSnapshot targets_with(const SweepWorld& world, Id set, const TreeSnapshot& originals) {
    if (set == sweep_default) return originals;
    const fs::path folder = world.set_folder(set_name(set));
    TreeSnapshot wanted{{".", originals.at(".")},
                        {"a.ini", describe_entry(folder / "a.ini")},
                        {"prof", describe_entry(folder / "prof")}};
    for (const auto& [path, entry] : snapshot(folder / "prof")) wanted["prof/" + path] = entry;
    return wanted;
}

// One target's entries of `targets`: "a.ini", or "prof" and everything below it.
TreeSnapshot target_in(const TreeSnapshot& targets, const std::string& target) {
    TreeSnapshot found;
    for (const auto& [path, entry] : targets) {
        if (path == target || path.starts_with(target + "/")) found[path] = entry;
    }
    return found;
}

// How `have` differs from `want`, entry by entry, in a few words.
std::string how_unlike(const TreeSnapshot& want, const TreeSnapshot& have) {
    std::string text;
    const auto add = [&](const std::string& what) { text += (text.empty() ? "" : ", ") + what; };
    for (const auto& [path, entry] : want) {
        const auto there = have.find(path);
        if (there == have.end()) add(path + " missing");
        else if (there->second != entry) add(path + " holds \"" + shortened(there->second, 40) + "\"");
    }
    for (const auto& [path, entry] : have) {
        if (!want.contains(path)) add(path + " more");
    }
    return text;
}

// Every file's bytes and every folder's tree (modes aside) below the world's folder, but for the data
// folder: where a user looking for their files can find them.
struct FoundOnDisk {
    std::set<std::string> files;
    std::set<TreeSnapshot> trees;
};

FoundOnDisk found_on_disk(const SweepWorld& world) {
    FoundOnDisk found;
    for (auto it = fs::recursive_directory_iterator(world.root()); it != fs::end(it); ++it) {
        if (it->path() == world.data()) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_symlink()) continue;
        if (it->is_regular_file()) found.files.insert(read_text(it->path()));
        if (it->is_directory()) found.trees.insert(without_modes(snapshot(it->path())));
    }
    return found;
}

// A version the user must find again, by what it is and what it holds.
struct Kept {
    std::string what;  // "the original a.ini", "set B's prof"
    std::optional<std::string> file;
    std::optional<TreeSnapshot> tree;
};

struct CaseResult {
    std::vector<std::string> problems;
    std::string where;  // the call the fault met: its operation and path
    std::size_t switch_calls = 0;
    bool journal_left = false;
    std::vector<FileOpCall> log;
    std::vector<std::string> notes;  // every message the runs showed
    fs::path root;
};

// What every case of a scenario is checked against, taken from the world as it was made.
struct Expected {
    TreeSnapshot originals;  // live_targets of the world as made
    // The program's folder after switches to A and back to Default that nothing failed.
    TreeSnapshot app_after_default;
};

void shape(SweepWorld& world) {
    world.add_other_program();
    world.make_read_only();
}

class ChangedWorldCase {
public:
    ChangedWorldCase(const ChangedWorldScenario& scenario, const Expected& expected, std::size_t number)
        : scenario_(scenario), expected_(expected), number_(number) {
        shape(world_);
    }

    CaseResult run(const Fault& fault) {
        result_.root = world_.root();
        if (!prepare()) return finished();
        old_ = live_targets(world_);
        new_ = targets_with(world_, scenario_.to, expected_.originals);
        switch_with(fault);
        result_.journal_left = !journals_to_settle(world_).empty();
        kept_ = versions_to_keep();
        change();
        other_program_switches(other_set, "while the change lasts");
        if (lasts_until_undone(scenario_.change) && program_whole_meanwhile(scenario_.change)) default_meanwhile();
        undo_change();
        other_program_switches(other_default, "once the change is undone");
        back_to_default();
        to_a_set();
        nothing_lost();
        no_journal_left();
        return finished();
    }

private:
    CaseResult finished() {
        result_.notes = notes_;
        return std::move(result_);
    }

    void problem(const std::string& what) { result_.problems.push_back(what); }

    // The set a change of config.json or of the sets' files concerns: the one switched to, or from
    // where the switch is to Default.
    Id changed_set() const { return scenario_.to != sweep_default ? scenario_.to : scenario_.from; }

    // `from` live, by switches nothing fails; for a stale state.json, B was live before and its
    // state.json is kept.
    bool prepare() {
        const auto switched = [&](Id set) {
            if (world_.activate(set).code == 0) return true;
            problem("the scenario could not be prepared: switch to " + std::to_string(set) + " failed");
            return false;
        };
        if (scenario_.change == Change::StateStale) {
            if (!switched(sweep_b)) return false;
            stale_state_ = read_text(world_.data() / "state.json");
            if (scenario_.from == sweep_default && !switched(sweep_default)) return false;
        }
        return scenario_.from == sweep_default || switched(scenario_.from);
    }

    void switch_with(const Fault& fault) {
        FaultyFileOps ops(real_files());
        arm(ops, world_.root(), fault);
        const CommandLineRun run = world_.activate(scenario_.to, ops);
        result_.switch_calls = ops.call_count();
        result_.log = ops.calls();
        const auto failed = std::ranges::find_if(result_.log, &FileOpCall::failed);
        if (failed != result_.log.end()) result_.where = op_name(failed->op) + " " + failed->path.string();
        notes_.insert(notes_.end(), run.texts.begin(), run.texts.end());

        const TreeSnapshot live = live_targets(world_);
        for (const char* target : {"a.ini", "prof"}) {
            const TreeSnapshot now = without_modes(target_in(live, target));
            if (now != without_modes(target_in(old_, target)) && now != without_modes(target_in(new_, target)))
                problem(std::string("after the switch, a target holds neither version: ") + target);
        }
        const bool killed = (fault.call || fault.match) && !fault.error;
        if (killed || run.code != 0) return;
        if (live != new_) problem("the switch exited 0, but the targets are not as asked: " + how_unlike(new_, live));
        if (world_.active_on_disk() != scenario_.to) problem("the switch exited 0, but state.json does not name the set");
    }

    // The originals and the sets' versions as they are before the change: what must not be lost.
    std::vector<Kept> versions_to_keep() const {
        const TreeSnapshot& originals = expected_.originals;
        std::vector<Kept> kept{{"the original a.ini", read_text_of(originals.at("a.ini")), std::nullopt},
                               {"the original prof", std::nullopt, without_modes(target_below(originals, "prof"))}};
        for (const Id set : {sweep_a, sweep_b, sweep_c}) {
            const fs::path folder = world_.set_folder(set_name(set));
            kept.push_back({set_file(set), read_text(folder / "a.ini"), std::nullopt});
            kept.push_back({std::string("set ") + set_name(set) + "'s prof", std::nullopt, without_modes(snapshot(folder / "prof"))});
        }
        return kept;
    }

    // The bytes of a file entry as describe_entry tells it.
    static std::string read_text_of(const std::string& entry) {
        const std::string plain = without_mode(entry);
        return plain.substr(std::string("file ").size());
    }

    // The tree below `target` in `targets`, as snapshot() tells it of the folder.
    static TreeSnapshot target_below(const TreeSnapshot& targets, const std::string& target) {
        TreeSnapshot tree;
        for (const auto& [path, entry] : targets) {
            if (path.starts_with(target + "/")) tree[path.substr(target.size() + 1)] = entry;
        }
        return tree;
    }

    // The set whose version of a.ini is live, if any.
    std::optional<Id> set_live_in_file() const {
        const fs::path live = world_.app() / "a.ini";
        if (!fs::is_regular_file(live)) return std::nullopt;
        const std::string bytes = read_text(live);
        for (const Id set : {sweep_a, sweep_b}) {
            if (bytes == read_text(world_.set_folder(set_name(set)) / "a.ini")) return set;
        }
        return std::nullopt;
    }

    void damage_journal() {
        const CoreContext core{system_clock(), real_files(), testing::unrequested_termination(), world_.data()};
        const auto found = find_journal(core);
        if (!found || !found.value()) return;
        const fs::path file = found.value()->file;
        write_text(file, number_ % 2 == 0 ? std::string() : std::string(read_text(file).size(), '\0'));
        damaged_ = true;
    }

    void change() {
        if (scenario_.journal_damaged) damage_journal();
        switch (scenario_.change) {
            case Change::Nothing:
                break;
            case Change::TargetsFolderAway:
                fs::rename(world_.app(), away(world_.app()));
                break;
            case Change::SetsFolderAway:
                fs::rename(world_.sets(), away(world_.sets()));
                break;
            case Change::ProgramRemoved:
            case Change::TargetRemoved:
            case Change::SetRemoved:
                world_.change_config([this](Config& config) { take_out(config.programs); });
                break;
            case Change::SetFileChanged:
                change_set_file();
                break;
            case Change::StateStale:
                write_text(world_.data() / "state.json", stale_state_);
                edit_live_set_version("edited\n", true);
                break;
            case Change::LiveRewritten:
                edit_live_set_version("rewritten by Game\n", false);
                break;
        }
    }

    // What the change takes out of config.json: the program, its file target with that target's
    // versions, or the set it concerns.
    void take_out(std::vector<Program>& programs) const {
        const auto is = [](Id id) { return [id](const auto& record) { return record.id == id; }; };
        if (scenario_.change == Change::ProgramRemoved) {
            std::erase_if(programs, is(sweep_program));
            return;
        }
        Program& game = programs.front();
        if (scenario_.change == Change::SetRemoved) std::erase_if(game.sets, is(changed_set()));
        if (scenario_.change != Change::TargetRemoved) return;
        std::erase_if(game.targets, is(file_target_id));
        for (ConfigSet& made : game.sets)
            std::erase_if(made.files, [](const Alternative& file) { return file.target == file_target_id; });
    }

    static std::string set_file(Id set) { return std::string("set ") + set_name(set) + "'s a.ini"; }

    // The set's file gets new contents, which from now on are the set's version to keep.
    void change_set_file() {
        const Id set = changed_set();
        const fs::path file = world_.set_folder(set_name(set)) / "a.ini";
        write_text(file, std::string("changed ") + set_name(set) + " a\n");
        for (Kept& kept : kept_) {
            if (kept.what == set_file(set)) kept.file = read_text(file);
        }
    }

    // Writes `added` after the live a.ini's bytes, in place, where it holds a set's version: an
    // original rewritten would be a new original, which no rule here follows. With `user_keeps`,
    // the user will say Yes to keeping the edit, which then stands in for that set's version.
    void edit_live_set_version(const std::string& added, bool user_keeps) {
        const auto set = set_live_in_file();
        if (!set) return;
        const fs::path live = world_.app() / "a.ini";
        write_text(live, read_text(live) + added);
        edited_ = true;
        if (!user_keeps) return;
        std::erase_if(kept_, [&](const Kept& kept) { return kept.what == set_file(*set); });
    }

    static fs::path away(const fs::path& folder) { return folder.string() + ".away"; }

    // Puts back what was away, and config.json as it was.
    void undo_change() {
        switch (scenario_.change) {
            case Change::TargetsFolderAway:
                back_from_away(world_.app());
                break;
            case Change::SetsFolderAway:
                back_from_away(world_.sets());
                break;
            case Change::ProgramRemoved:
            case Change::TargetRemoved:
            case Change::SetRemoved:
                world_.config_as_made();
                break;
            default:
                break;
        }
    }

    void back_from_away(const fs::path& folder) {
        if (fs::exists(folder)) {
            problem("a start made a folder that was away: " + folder.filename().string());
            fs::rename(folder, folder.string() + ".made");
        }
        fs::rename(away(folder), folder);
    }

    bool targets_away() const { return !fs::exists(world_.app()); }

    // Whether the entry at `place` holds the original of `target` ("a.ini" or "prof").
    bool holds_original(const fs::path& place, const std::string& target) const {
        if (target == "a.ini") return fs::is_regular_file(place) && describe_entry(place) == expected_.originals.at(target);
        return fs::is_directory(place) &&
               without_modes(snapshot(place)) == without_modes(target_below(expected_.originals, target));
    }

    // The original that lies neither live nor as its target's backup, if any: a journal set aside
    // now leaves it where no switch finds it.
    std::optional<std::string> original_astray() const {
        const fs::path managed = world_.app() / std::string(managed_folder_name);
        for (const std::string target : {"a.ini", "prof"}) {
            if (holds_original(world_.app() / target, target)) continue;
            if (holds_original(managed / helper_file_name(target, backup_suffix), target)) continue;
            return target;
        }
        return std::nullopt;
    }

    std::set<std::string> set_aside_journals() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(world_.data())) {
            if (set_aside(entry.path().filename().string())) found.insert(entry.path().filename().string());
        }
        return found;
    }

    // What every start is held to: a journal it sets aside, it says so, and only where no original
    // can be astray; a journal it leaves, it says so too.
    void checked_start(const std::string& which, const CommandLineRun& run) {
        notes_.insert(notes_.end(), run.texts.begin(), run.texts.end());
        const std::set<std::string> now = set_aside_journals();
        for (const std::string& journal : now) {
            if (set_aside_.contains(journal)) continue;
            if (!named_in(run.texts, journal)) problem("a start set a journal aside and said nothing: " + which);
            if (targets_away()) problem("a journal was set aside while the targets' folder was away: " + which);
            else if (const auto astray = original_astray())
                problem("a journal was set aside while an original lay at a helper's name: " + *astray + ", " + which);
            if (!damaged_ && !edited_) problem("a journal the program wrote was set aside: " + which);
        }
        set_aside_ = now;
        const std::vector<std::string> left = journals_to_settle(world_);
        const bool said = std::ranges::any_of(run.texts, [](const std::string& text) {
            return text.find("switch-journal") != std::string::npos;
        });
        if (!left.empty() && !said)
            problem("a start left a journal and said nothing: " + which + ", exit " + std::to_string(run.code));
    }

    // The second program switches, whatever becomes of the first's journal.
    void other_program_switches(Id set, const std::string& when) {
        AnsweringEdits boxes(BoxAnswer::No);
        const CommandLineRun run = world_.activate_in(other_program, set, world_.files(), boxes);
        checked_start("the other program's switch " + when, run);
        if (run.code != 0) {
            problem("another program's switch was refused: " + when + ", " +
                    shortened(run.texts.empty() ? "" : run.texts.back(), 160));
            return;
        }
        const std::string wanted = set == other_set ? "N n\n" : "original n\n";
        if (read_text(world_.other_file()) != wanted) problem("another program's switch exited 0 but did not switch: " + when);
    }

    // The program's own Default while its folders are away, or its set not in config.json. While the
    // targets' folder is away, no original can be live: Default may say it succeeded only where
    // state.json named it already, so that nothing was to be put back, and it changed nothing.
    void default_meanwhile() {
        const bool default_recorded = world_.active_on_disk() == sweep_default;
        const std::optional<TreeSnapshot> away_before =
            targets_away() ? std::optional(snapshot(away(world_.app()))) : std::nullopt;
        AnsweringEdits boxes(BoxAnswer::No);
        const CommandLineRun run = world_.activate_in(sweep_program, sweep_default, world_.files(), boxes);
        checked_start("Default while the change lasts", run);
        if (run.code != 0 && run.texts.empty()) problem("Default failed and said nothing, while the change lasts");
        if (run.code != 0) return;
        if (!away_before) {
            originals_live("Default exited 0 while the change lasted");
        } else if (!default_recorded) {
            problem("Default exited 0 while the targets' folder was away, over a set's version state.json named");
        } else if (snapshot(away(world_.app())) != *away_before || world_.active_on_disk() != sweep_default) {
            problem("Default exited 0 while the targets' folder was away, and changed what was recorded or kept");
        }
    }

    void originals_live(const std::string& when) {
        const TreeSnapshot live = live_targets(world_);
        if (live != expected_.originals) problem(when + ", but the originals are not live: " + how_unlike(expected_.originals, live));
        if (world_.active_on_disk() != sweep_default) problem(when + ", but state.json does not name Default");
    }

    BoxAnswer edits_answer() const { return scenario_.change == Change::StateStale ? BoxAnswer::Yes : BoxAnswer::No; }

    // Whether the runs kept a journal for the user, naming a helper that holds an original, or that
    // a damaged journal cannot show to be a copy (it holds no set's version as the sets are now: a
    // copy half made, or of a version changed since): then no switch of the program may go on.
    bool kept_for_the_user() const {
        if (journals_to_settle(world_).empty()) return false;
        const fs::path managed = world_.app() / std::string(managed_folder_name);
        if (!fs::is_directory(managed)) return false;
        return std::ranges::any_of(fs::directory_iterator(managed), [&](const fs::directory_entry& entry) {
            if (!named_in(notes_, entry.path().string())) return false;
            if (holds_original(entry.path(), "a.ini") || holds_original(entry.path(), "prof")) return true;
            return damaged_ && !holds_a_set_version(world_, entry.path());
        });
    }

    // The program's switch to `set` once the change is undone, questions about edits answered
    // `edits`: whether it exited 0. It may fail only where a journal is kept for the user.
    bool switched_at_the_end(Id set, BoxAnswer edits, const std::string& which) {
        AnsweringEdits boxes(edits);
        const CommandLineRun run = world_.activate_in(sweep_program, set, world_.files(), boxes);
        checked_start(which, run);
        if (run.code == 0) return true;
        if (!kept_for_the_user())
            problem(which + " failed: " + shortened(run.texts.empty() ? "" : run.texts.back(), 200));
        return false;
    }

    void back_to_default() {
        if (!switched_at_the_end(sweep_default, edits_answer(), "Default once the change is undone")) return;
        originals_live("Default exited 0");
        const TreeSnapshot app = snapshot(world_.app());
        for (const auto& found : differences(expected_.app_after_default, app, notes_, true))
            problem("after Default, left in the program's folder: " + found);
    }

    void to_a_set() {
        if (!switched_at_the_end(sweep_a, BoxAnswer::No, "the switch to A at the end")) return;
        const TreeSnapshot wanted = targets_with(world_, sweep_a, expected_.originals);
        const TreeSnapshot live = live_targets(world_);
        if (live != wanted) problem("the switch to A exited 0, but the targets are not as asked: " + how_unlike(wanted, live));
        if (world_.active_on_disk() != sweep_a) problem("the switch to A exited 0, but state.json does not name A");
    }

    void nothing_lost() {
        const FoundOnDisk found = found_on_disk(world_);
        for (const Kept& kept : kept_) {
            const bool there = kept.file ? found.files.contains(*kept.file) : found.trees.contains(*kept.tree);
            if (!there) problem("lost: " + kept.what);
        }
    }

    void no_journal_left() {
        if (!journals_to_settle(world_).empty() && !kept_for_the_user())
            problem("a journal is left at the end, and no helper a message names holds an original");
    }

    const ChangedWorldScenario& scenario_;
    const Expected& expected_;
    std::size_t number_;
    SweepWorld world_;
    std::string stale_state_;
    TreeSnapshot old_, new_;
    std::vector<Kept> kept_;
    bool damaged_ = false;  // the journal left was damaged
    bool edited_ = false;   // the live file was changed after the switch
    std::set<std::string> set_aside_;
    std::vector<std::string> notes_;
    CaseResult result_;
};

// The sample the test suite runs: stopped at each call that moves an entry of the program's folder,
// where a switch leaves the most behind (before and after each swap), and at its last change, in the
// clearing after it; and failed, with an error and at a move that turn from scenario to scenario.
std::vector<Fault> small_sample(const CaseResult& reference, std::size_t turn) {
    const std::vector<MatchedCall> changes = changes_in(reference.log, reference.root);
    std::vector<MatchedCall> moves;
    std::ranges::copy_if(changes, std::back_inserter(moves), moves_live);
    if (moves.empty()) return {};
    std::vector<Fault> points;
    for (const MatchedCall& move : moves) points.push_back({0, 0, 0, move});
    points.push_back({0, 0, 0, changes.back()});
    const std::size_t errors = std::size(injected_errors);
    points.push_back({0, injected_errors[turn % errors], 0, moves[(turn + turn / errors) % moves.size()]});
    return points;
}

// The full sweep: every call stopped and failed with each error, and the sample's calls met by what
// they do, which a count may miss where the thread beside the switch shifted it.
std::vector<Fault> full_sample(const CaseResult& reference) {
    std::vector<Fault> points;
    for (Fault fault : sampled_changes(reference.log, reference.root)) {
        points.push_back(fault);
        for (int error : injected_errors) {
            fault.error = error;
            points.push_back(fault);
        }
    }
    for (Fault fault : every_call(reference.switch_calls)) {
        points.push_back(fault);
        for (int error : injected_errors) {
            fault.error = error;
            points.push_back(fault);
        }
    }
    return points;
}

class ChangedWorldSweep : public ::testing::TestWithParam<ChangedWorldScenario> {
protected:
    static void SetUpTestSuite() { prepare_sweep_process(); }

    static Expected expected_now() {
        Expected expected;
        SweepWorld world;
        shape(world);
        expected.originals = live_targets(world);
        EXPECT_EQ(world.activate(sweep_a).code, 0);
        EXPECT_EQ(world.activate(sweep_default).code, 0);
        expected.app_after_default = snapshot(world.app());
        return expected;
    }
};

TEST_P(ChangedWorldSweep, NothingLostNoJournalSetAsideNoFalseDefault) {
    const ChangedWorldScenario& scenario = GetParam();
    const Expected expected = expected_now();
    const CaseResult reference = ChangedWorldCase(scenario, expected, 0).run({});
    ASSERT_GT(reference.switch_calls, 20u);

    std::size_t cases = 0, violations = 0, journals_left = 0;
    const auto check = [&](const Fault& fault) {
        ++cases;
        CaseResult result = ChangedWorldCase(scenario, expected, cases).run(fault);
        if (result.journal_left) ++journals_left;
        // A call met by what it does that the switch no longer makes would test nothing.
        if (fault.match && result.where.empty()) ADD_FAILURE() << describe(fault) << ": the switch never made that call";
        report_problems(scenario.name.c_str(), fault, result.where, result.problems, result.notes, violations);
    };
    report_problems(scenario.name.c_str(), Fault{}, "", reference.problems, reference.notes, violations);
    if (const auto fault = one_case()) {
        check(*fault);
        return;
    }
    const std::vector<Fault> points = full_sweep() ? full_sample(reference) : small_sample(reference, scenario.turn);
    ASSERT_FALSE(points.empty()) << "the switch moved nothing in the program's folder";
    for (const Fault& fault : points) check(fault);
    // Each call hit is stopped once (the full sweep's sample hits some twice: by count and by what
    // they do), and failed with an error or more.
    const auto stops = std::ranges::count_if(points, [](const Fault& fault) { return fault.error == 0; });
    std::cout << "sweep " << scenario.name << ": cases " << cases + 1 << ", stops " << stops << " over the "
              << reference.switch_calls << " calls of the switch, journals left " << journals_left << ", violations "
              << violations << std::endl;
    // A change with no journal to meet tests only the starts around it.
    EXPECT_GT(journals_left, 0u);
}

// Each switch with each change, alone or with the journal damaged besides where that can tell more:
// where a damaged journal's helpers are judged by the set versions or the live file, or cannot be.
std::vector<ChangedWorldScenario> changed_world_scenarios() {
    struct Named {
        const char* name;
        Change change;
        bool also_damaged;
    };
    const Named changes[] = {{"Nothing", Change::Nothing, true},
                             {"TargetsFolderAway", Change::TargetsFolderAway, true},
                             {"SetsFolderAway", Change::SetsFolderAway, true},
                             {"ProgramRemoved", Change::ProgramRemoved, false},
                             {"TargetRemoved", Change::TargetRemoved, false},
                             {"SetRemoved", Change::SetRemoved, true},
                             {"SetFileChanged", Change::SetFileChanged, true},
                             {"StateStale", Change::StateStale, false},
                             {"LiveRewritten", Change::LiveRewritten, true}};
    const ChangedWorldScenario switches[] = {{"DefaultToA", sweep_default, sweep_a},
                                             {"AToB", sweep_a, sweep_b},
                                             {"AToDefault", sweep_a, sweep_default}};
    std::vector<ChangedWorldScenario> all;
    for (const ChangedWorldScenario& made : switches) {
        for (const Named& change : changes)
            all.push_back({made.name + "_" + change.name, made.from, made.to, change.change, false, all.size()});
        for (const Named& change : changes) {
            if (!change.also_damaged) continue;
            const std::string besides = change.change == Change::Nothing ? "" : std::string("_") + change.name;
            all.push_back({made.name + "_JournalDamaged" + besides, made.from, made.to, change.change, true, all.size()});
        }
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedWorldSweep, ::testing::ValuesIn(changed_world_scenarios()), case_name);

}  // namespace
}  // namespace quendrel::testing
