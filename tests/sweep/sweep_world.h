#pragma once
// One program in a temporary folder, switched as users switch it: through the command line, with the
// scripted boxes answering its questions. A file target and a folder target (a small tree), sets A and
// B with contents of their own, set C made as a copy of the originals (as "Copy" makes a set's
// version), and a data folder of its own, so that every case starts afresh. The
// originals are the files themselves, or links to them kept elsewhere, as dotfile layouts have them.
// The folder is made in `base`: the system's temporary folder, or a file system of the sweep's own.

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "model/config_file.h"
#include "model/state_file.h"
#include "platform/core_context.h"
#include "platform/fake/fake_termination.h"
#include "platform/fake/faulty_file_ops.h"
#include "platform/scripted_message_boxes.h"
#include "support/real_files.h"
#include "support/temp_folder.h"
#include "switcher/switch_journal_file.h"
#include "switcher/tree_snapshot.h"

namespace quendrel::testing {

inline constexpr Id sweep_program = 1, file_target_id = 2, folder_target_id = 3;
inline constexpr Id sweep_default = 10, sweep_a = 11, sweep_b = 12, sweep_c = 13;
// A second program of the same data folder, with a file and a set of its own.
inline constexpr Id other_program = 30, other_file_id = 31, other_default = 32, other_set = 33;

enum class Originals { Plain, Links };

// What a run of the command line ended with: its exit code and every box it showed.
struct CommandLineRun {
    int code = -1;
    std::vector<std::string> texts;
    bool asked_about_edits = false;
};

class SweepWorld {
public:
    explicit SweepWorld(Originals originals = Originals::Plain,
                        const std::filesystem::path& base = std::filesystem::temp_directory_path())
        : temp_(base) {
        const std::filesystem::path kept = originals == Originals::Links ? root_ / "dotfiles" : app();
        write_text(kept / "a.ini", "original a\n");
        write_text(kept / "prof" / "top.txt", "original top\n");
        write_text(kept / "prof" / "x" / "y.txt", "original y\n");
        if (originals == Originals::Links) {
            std::filesystem::create_directories(app());
            std::filesystem::create_symlink("../dotfiles/a.ini", app() / "a.ini");
            std::filesystem::create_directory_symlink("../dotfiles/prof", app() / "prof");
        }
        write_text(set_folder("A") / "a.ini", "A a\n");
        write_text(set_folder("A") / "prof" / "x" / "y.txt", "A y\n");
        write_text(set_folder("A") / "prof" / "only-a.txt", "A only\n");
        write_text(set_folder("B") / "a.ini", "B a\n");
        write_text(set_folder("B") / "prof" / "top.txt", "B top\n");
        write_text(set_folder("B") / "prof" / "deep" / "z" / "z.txt", "B z\n");
        write_text(set_folder("C") / "a.ini", "original a\n");
        write_text(set_folder("C") / "prof" / "top.txt", "original top\n");
        write_text(set_folder("C") / "prof" / "x" / "y.txt", "original y\n");
        std::filesystem::create_directories(data());
        Program program;
        program.id = sweep_program;
        program.name = "Game";
        program.targets = {Target{file_target_id, (app() / "a.ini").string(), TargetKind::File},
                           Target{folder_target_id, (app() / "prof").string(), TargetKind::Folder}};
        program.sets = {set(sweep_default, "Default", ""), set(sweep_a, "A", "A"), set(sweep_b, "B", "B"),
                        set(sweep_c, "C", "C")};
        config_.next_id = 20;
        config_.programs = {program};
        (void)save_config(files_, data(), config_);
    }

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path app() const { return root_ / "app"; }
    std::filesystem::path sets() const { return root_ / "sets"; }
    std::filesystem::path set_folder(const std::string& name) const { return sets() / name; }
    std::filesystem::path data() const { return root_ / "data"; }

    // Every step on disk that nothing fails goes through these.
    FileOps& files() const { return files_; }

    // Switches to `set` with `files` for every step on disk; the boxes answer `answers` in turn. With
    // `skip_edits`, the command line is told to drop the edits without asking.
    CommandLineRun activate(Id set, FileOps& files, const std::vector<BoxAnswer>& answers = {},
                            bool skip_edits = false) const {
        ScriptedMessageBoxes boxes;
        for (BoxAnswer answer : answers) boxes.answer_next(answer);
        return activate_in(sweep_program, set, files, boxes, skip_edits);
    }
    CommandLineRun activate(Id set, const std::vector<BoxAnswer>& answers = {}) const {
        return activate(set, files_, answers);
    }
    // Switches `program` to `set`, showing every box on `boxes`.
    CommandLineRun activate_in(Id program, Id set, FileOps& files, ScriptedMessageBoxes& boxes,
                               bool skip_edits = false) const {
        const CoreContext core{system_clock(), files, testing::unrequested_termination(), data()};
        // Administrator rights are never offered here: the sweep is about the user's own run.
        const ElevatedRunner no_retry{[](UiLanguage) { return std::optional<std::string>("not in the sweep"); },
                                      [](UiLanguage, const std::vector<std::string>&) { return ElevatedOutcome{}; }};
        std::vector<std::string> args{"--activate-id", std::to_string(program), std::to_string(set), "--data-dir",
                                      data().string()};
        if (skip_edits) args.push_back("--skip-edits");
        CommandLineRun run;
        run.code = run_command_line(core, boxes, no_retry, args, "quendrel");
        for (const auto& shown : boxes.shown) {
            run.texts.push_back(shown.text);
            if (shown.buttons == BoxButtons::YesNoCancel) run.asked_about_edits = true;
        }
        return run;
    }

    // "Notes", a second program whose file and set lie apart from the first's: nothing that becomes
    // of the first program's folders or records is any of its business.
    void add_other_program() {
        write_text(other_file(), "original n\n");
        write_text(other_set_file(), "N n\n");
        Program notes;
        notes.id = other_program;
        notes.name = "Notes";
        notes.targets = {Target{other_file_id, other_file().string(), TargetKind::File}};
        ConfigSet first, own;
        first.id = other_default;
        first.name = "Default";
        own.id = other_set;
        own.name = "N";
        own.files = {Alternative{other_file_id, other_set_file().string()}};
        notes.sets = {first, own};
        config_.programs.push_back(notes);
        config_.next_id = 40;
        (void)save_config(files_, data(), config_);
    }
    std::filesystem::path other_file() const { return root_ / "notes" / "n.txt"; }
    std::filesystem::path other_set_file() const { return root_ / "notes-sets" / "N" / "n.txt"; }

    // The program's folder and its folder target read-only, as a user may keep them.
    void make_read_only() const {
        using std::filesystem::perms;
        const perms read_only = perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec |
                                perms::others_read | perms::others_exec;
        std::filesystem::permissions(app() / "prof", read_only);
        std::filesystem::permissions(app(), read_only);
    }

    // config.json changed by `change`, as the user may change it by hand or restore it from elsewhere
    // between two runs; the world keeps it as made, and config_as_made() writes that back.
    void change_config(const std::function<void(Config&)>& change) const {
        Config changed = config_;
        change(changed);
        (void)save_config(files_, data(), changed);
    }
    void config_as_made() const { (void)save_config(files_, data(), config_); }

    // Takes the set out of config.json, as the user may by hand between two runs; its files stay.
    void remove_set(Id set) {
        std::erase_if(config_.programs.front().sets, [set](const ConfigSet& made) { return made.id == set; });
        (void)save_config(files_, data(), config_);
    }

    // The set state.json names for the program (Default when there is none yet), whether config.json
    // still has it or not, or nothing when state.json cannot be read.
    std::optional<Id> active_on_disk() const {
        if (!std::filesystem::exists(data() / "state.json")) return sweep_default;
        const CoreContext core{system_clock(), files_, testing::unrequested_termination(), data()};
        const auto loaded = load_state(core);
        if (!loaded || loaded.value().state.from_unusable_file) return std::nullopt;
        const auto& active = loaded.value().state.active;
        const auto named = active.find(sweep_program);
        return named == active.end() ? sweep_default : named->second;
    }

    // What a target holds: the file's bytes, or the folder's tree, or the link's text; "missing" when
    // it is gone.
    std::string file_live() const {
        const std::filesystem::path live = app() / "a.ini";
        if (std::filesystem::is_symlink(live)) return describe_entry(live);
        return std::filesystem::exists(live) ? "file " + read_text(live) : "missing";
    }
    TreeSnapshot folder_live() const {
        const std::filesystem::path live = app() / "prof";
        if (std::filesystem::is_symlink(live)) return {{"", describe_entry(live)}};
        if (!std::filesystem::is_directory(live)) return {{"", "missing"}};
        return snapshot(live);
    }

private:
    ConfigSet set(Id id, const char* name, const std::string& folder) const {
        ConfigSet made;
        made.id = id;
        made.name = name;
        if (!folder.empty()) {
            made.files = {Alternative{file_target_id, (set_folder(folder) / "a.ini").string()},
                          Alternative{folder_target_id, (set_folder(folder) / "prof").string()}};
        }
        return made;
    }

    // The real file system, but for its flushes, which nothing here could observe and which would
    // make each case wait for the disk.
    mutable FaultyFileOps files_{real_files()};
    TempFolder temp_;
    std::filesystem::path root_ = temp_.path();
    Config config_;
};

// Whether the world's data folder holds a journal of an interrupted switch (or cannot be looked at).
inline bool journal_in(const SweepWorld& world) {
    const CoreContext core{system_clock(), real_files(), testing::unrequested_termination(), world.data()};
    const auto found = find_journal(core);
    return !found || found.value().has_value();
}

// "file 644 bytes" as "file bytes", "folder 555 " as "folder": what an entry holds, whatever its mode.
inline std::string without_mode(const std::string& entry) {
    for (const char* type : {"file ", "folder ", "fifo ", "socket "}) {
        if (!entry.starts_with(type)) continue;
        const std::size_t mode_end = entry.find(' ', std::string(type).size());
        return std::string(type) + (mode_end == std::string::npos ? "" : entry.substr(mode_end + 1));
    }
    return entry;
}

inline TreeSnapshot without_modes(const TreeSnapshot& tree) {
    TreeSnapshot plain;
    for (const auto& [path, entry] : tree) plain[path] = without_mode(entry);
    return plain;
}

// Whether `entry` holds, modes aside, what one of the sets holds for a target as the sets are now: a
// copy of a set's version, or an original where a set was made as a copy of it.
inline bool holds_a_set_version(const SweepWorld& world, const std::filesystem::path& entry) {
    namespace fs = std::filesystem;
    const fs::file_status status = fs::symlink_status(entry);
    for (const char* set : {"A", "B", "C"}) {
        const fs::path folder = world.set_folder(set);
        if (fs::is_regular_file(status) && fs::is_regular_file(folder / "a.ini") &&
            read_text(entry) == read_text(folder / "a.ini"))
            return true;
        if (fs::is_directory(status) && fs::is_directory(folder / "prof") &&
            without_modes(snapshot(entry)) == without_modes(snapshot(folder / "prof")))
            return true;
    }
    return false;
}

inline bool set_aside(const std::string& journal) { return journal.find(".broken-") != std::string::npos; }

// The journals in the data folder that a later start is to settle: the switch's, and those that wait
// for a later start. A journal being written when the switch was stopped is left out: its writer, this
// process, still runs, where a killed one would be gone and its file removed by the next start.
inline std::vector<std::string> journals_to_settle(const SweepWorld& world) {
    const std::string being_written = "." + std::to_string(::getpid()) + ".tmp";
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(world.data())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("switch-journal") && !name.ends_with(being_written) && !set_aside(name))
            found.push_back(name);
    }
    return found;
}

}  // namespace quendrel::testing
