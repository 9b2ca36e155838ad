#pragma once
// One program in a temporary folder, switched as users switch it: through the command line, with the
// scripted boxes answering its questions. A file target and a folder target (a small tree), sets A and
// B with contents of their own, and a data folder of its own, so that every case starts afresh. The
// originals are the files themselves, or links to them kept elsewhere, as dotfile layouts have them.
// The folder is made in `base`: the system's temporary folder, or a file system of the sweep's own.

#include <filesystem>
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
#include "switcher/tree_snapshot.h"

namespace quendrel::testing {

inline constexpr Id sweep_program = 1, file_target_id = 2, folder_target_id = 3;
inline constexpr Id sweep_default = 10, sweep_a = 11, sweep_b = 12;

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
        std::filesystem::create_directories(data());
        Program program;
        program.id = sweep_program;
        program.name = "Game";
        program.targets = {Target{file_target_id, (app() / "a.ini").string(), TargetKind::File},
                           Target{folder_target_id, (app() / "prof").string(), TargetKind::Folder}};
        program.sets = {set(sweep_default, "Default", ""), set(sweep_a, "A", "A"), set(sweep_b, "B", "B")};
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
        const CoreContext core{system_clock(), files, testing::unrequested_termination(), data()};
        // Administrator rights are never offered here: the sweep is about the user's own run.
        const ElevatedRunner no_retry{[](UiLanguage) { return std::optional<std::string>("not in the sweep"); },
                                      [](UiLanguage, const std::vector<std::string>&) { return ElevatedOutcome{}; }};
        std::vector<std::string> args{"--activate-id", std::to_string(sweep_program), std::to_string(set),
                                      "--data-dir", data().string()};
        if (skip_edits) args.push_back("--skip-edits");
        CommandLineRun run;
        run.code = run_command_line(core, boxes, no_retry, args, "quendrel");
        for (const auto& shown : boxes.shown) {
            run.texts.push_back(shown.text);
            if (shown.buttons == BoxButtons::YesNoCancel) run.asked_about_edits = true;
        }
        return run;
    }
    CommandLineRun activate(Id set, const std::vector<BoxAnswer>& answers = {}) const {
        return activate(set, files_, answers);
    }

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

}  // namespace quendrel::testing
