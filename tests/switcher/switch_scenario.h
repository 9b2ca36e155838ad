#pragma once
// A program whose switch from set Y (or from Default) to set X takes every road of a switch, with its
// files in a temporary folder.

#include <filesystem>
#include <vector>

#include "platform/fake/faulty_context.h"
#include "program_fixture.h"
#include "support/temp_folder.h"
#include "switching.h"

namespace quendrel::testing {

namespace fs = std::filesystem;

constexpr Id program_id = 100, default_set = 1, z_set = 2, y_set = 3, x_set = 4;

// Six targets that, going from set Y to set X, take every road of a switch: an original with an
// older backup, set to set, a first switch of a folder, a missing original, back to an original from
// its backup, and back to a folder whose original did not exist.
struct Scenario {
    // Ends with `start` active, Y unless told otherwise. With `read_only`, the user has taken write
    // permission from the target's folder, the folder target and the folder versions, and from a
    // folder and a file inside the folder target and inside X's version of it.
    explicit Scenario(const fs::path& root, Id start = y_set, bool read_only = false) : root(root) {
        const fs::path app = root / "app";
        write_text(app / "a.ini", "original a");
        write_text(app / "b.ini", "original b");
        write_text(app / "prof" / "x" / "y.txt", "original y");
        fs::create_symlink("x/y.txt", app / "prof" / "link");
        write_text(app / "d.ini", "original d");
        for (const char* set : {"Z", "Y", "X"}) {
            for (const char* name : {"a.ini", "b.ini", "c.ini", "d.ini"})
                write_text(root / set / name, std::string(set) + " " + name);
            write_text(root / set / "prof" / "sub" / "p.txt", std::string(set) + " prof");
            write_text(root / set / "gone" / "g.txt", std::string(set) + " gone");
        }
        if (read_only) {
            // Files and folders inside the folder targets and their versions too, innermost first.
            for (const fs::path& entry :
                 {app / "prof" / "x" / "y.txt", app / "prof" / "x", root / "X" / "prof" / "sub" / "p.txt",
                  root / "X" / "prof" / "sub", app / "prof", root / "Z" / "prof", root / "Y" / "prof",
                  root / "X" / "prof", root / "Y" / "gone", app})
                fs::permissions(entry, fs::perms::owner_write, fs::perm_options::remove);
        }
        const auto target = [&](Id id, const char* name, TargetKind kind = TargetKind::File) {
            return file_target(id, app / name, kind);
        };
        const auto set = [&](Id id, const char* name, std::vector<std::pair<Id, const char*>> files) {
            std::vector<std::pair<Id, fs::path>> paths;
            for (const auto& [target_id, file] : files) paths.emplace_back(target_id, root / name / file);
            return config_set(id, name, paths);
        };
        programs = {Program{
            program_id,
            "Game",
            {target(11, "a.ini"), target(12, "b.ini"), target(13, "prof", TargetKind::Folder), target(14, "c.ini"),
             target(15, "d.ini"), target(16, "gone", TargetKind::Folder)},
            {set(default_set, "Default", {}), set(z_set, "Z", {{11, "a.ini"}}),
             set(y_set, "Y", {{12, "b.ini"}, {15, "d.ini"}, {16, "gone"}}),
             set(x_set, "X", {{11, "a.ini"}, {12, "b.ini"}, {13, "prof"}, {14, "c.ini"}})}}};
        keep_config_on_disk(programs);
        const FaultyContext without_flushes(switch_context());
        std::vector<Id> sets{z_set, default_set, y_set};
        if (start != y_set) sets.push_back(start);
        for (Id set_id : sets) {
            const auto done = activate_in_session(programs, state, program_id, set_id, false, without_flushes.core());
            EXPECT_TRUE(done) << done.error().message;
        }
    }

    Result<SwitchOutcome, SwitchError> switch_to_x(const CoreContext& core = switch_context()) {
        return activate_in_session(programs, state, program_id, x_set, false, core);
    }

    fs::path root;
    std::vector<Program> programs;
    State state;
};

// Game with one file target at `live` and set X ("A"), whose version holds "A", below `root`; as the
// program keeps it, config.json holds it. The target's folder is made, the target is not.
inline std::vector<Program> one_file_game(const fs::path& root, const fs::path& live) {
    fs::create_directories(live.parent_path());
    write_text(root / "A" / "a.ini", "A");
    std::vector<Program> programs{
        {program_id, "Game", {file_target(11, live)},
         {config_set(default_set, "Default", {}), config_set(x_set, "A", {{11, root / "A" / "a.ini"}})}}};
    keep_config_on_disk(programs);
    return programs;
}

}  // namespace quendrel::testing
