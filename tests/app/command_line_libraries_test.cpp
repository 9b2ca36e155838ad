// The program users run, started for a command-line switch, loads no Qt library and nothing graphical
// unless it has a box to show: the dynamic loader's own account of the files it opened says so.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "support/temp_folder.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

// Every library the loader opened, from the files LD_DEBUG=files wrote (one per process).
std::vector<std::string> loaded_libraries(const fs::path& folder) {
    // Every file in the folder is read. From each line holding "file=", the text after it up to
    // the next space is kept, e.g. "file=libc.so.6 [0];" gives "libc.so.6". With no space after
    // it, the rest of the line is kept.
    std::vector<std::string> libraries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            const auto at = line.find("file=");
            if (at != std::string::npos) libraries.push_back(line.substr(at + 5, line.find(' ', at) - at - 5));
        }
    }
    return libraries;
}

// Matching is by substring, so versioned or suffixed names such as libQt6Core.so.6 or libxcb-shm
// count too.
bool unwanted(const std::string& library) {
    for (const char* name : {"libQt6Core", "libQt6Gui", "libQt6Widgets", "libQt6Quick", "libQt6Qml", "libQt6DBus", "libX11",
                             "libxcb", "libGL", "libquendrel_display"}) {
        if (library.find(name) != std::string::npos) return true;
    }
    return false;
}

struct Case {
    const char* name;
    const char* set;
    int exit_code;
    const char* live_text;
    std::vector<std::string> environment;  // besides the loader's account and the runtime folder
};

TEST(CommandLineLibraries, ASwitchWithoutABoxLoadsNoQtLibrary) {
    // The second case blanks both display variables and names a set that does not exist, so the
    // run must fail with exit code 1.
    const std::vector<Case> cases = {
        {"switch with the session's display", "A", 0, "set A", {}},
        {"failure without a display (its box goes to stderr)", "no such set", 1, "original",
         {"DISPLAY=", "WAYLAND_DISPLAY="}},
    };
    for (const Case& c : cases) {
        // The folders are made afresh for each case, so the loader's files from one run do not mix
        // into the next case's account.
        TempFolder files, data, runtime, account;
        write_text(files / "app" / "settings.ini", "original");
        write_text(files / "A" / "settings.ini", "set A");
        write_text(data / "config.json", R"({"version": 2, "next_id": 4, "programs": [{"id": 1, "name": "Game",
  "targets": [{"id": 2, "path": ")" + (files / "app" / "settings.ini").string() + R"(", "kind": "file"}],
  "sets": [{"id": 3, "name": "Default"},
           {"id": 4, "name": "A", "files": [{"target": 2, "path": ")" + (files / "A" / "settings.ini").string() +
                                              R"("}]}]}]})");
        std::vector<std::string> environment = c.environment;
        // LD_DEBUG=files makes the dynamic loader report each file it opens, and LD_DEBUG_OUTPUT
        // sends that report to files whose names start with the given path.
        environment.push_back("LD_DEBUG=files");
        environment.push_back("LD_DEBUG_OUTPUT=" + (account / "loader").string());
        environment.push_back("XDG_RUNTIME_DIR=" + runtime.path().string());
        EXPECT_EQ(run_process({QUENDREL_PROGRAM, "--activate", "Game", c.set, "--skip-edits", "--data-dir",
                               data.path().string()},
                              environment),
                  c.exit_code)
            << c.name;
        // The live file shows whether the switch really happened, apart from what the exit code
        // says.
        EXPECT_EQ(read_text(files / "app" / "settings.ini"), c.live_text) << c.name;

        const std::vector<std::string> libraries = loaded_libraries(account.path());
        // Without this check, an account that stayed empty because LD_DEBUG took no effect would
        // pass the unwanted-library loop with nothing checked.
        EXPECT_TRUE(std::ranges::any_of(libraries, [](const std::string& l) { return l.find("libc.so") != l.npos; }))
            << c.name << ": the loader's account names no library";
        for (const std::string& library : libraries) EXPECT_FALSE(unwanted(library)) << c.name << ": " << library;
    }
}

}  // namespace
}  // namespace quendrel::testing
