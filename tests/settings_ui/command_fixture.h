#pragma once
// The controller's commands on the fixture's program, with the window's callbacks connected,
// scripted boxes and choosers, and the real data files.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/settings_window.h"
#include "platform/scripted_file_pickers.h"
#include "settings_ui/controller_fixture.h"
#include "switcher/tree_snapshot.h"
#include "win/settings_window_host.h"

namespace quendrel::testing {

class CommandTest : public ::testing::Test, public ControllerFixture {
protected:
    void SetUp() override {
        host = attach_window();
        AppStateBorrow app;
        app->selected_program = 1;
    }

    SettingsWindow& window() { return host->window(); }
    std::filesystem::path config_file() const { return folder / "config/Quendrel/config.json"; }
    std::string saved_config() const { return read_text(config_file()); }

    // Activates the set from the window, as the user does, and checks that it is live.
    void activate(Id set) {
        {
            AppStateBorrow app;
            app->selected_set = set;
        }
        emit window().activate_set();
        run_posted_work();
        AppStateBorrow app;
        ASSERT_EQ(app->state.active.count(1), set == 2 ? 0u : 1u);
    }

    // Everything the test folder holds, the data folder left out, and the recorded state.
    struct Snapshot {
        TreeSnapshot files;
        std::vector<Program> programs;
        State state;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot_all() {
        Snapshot taken{snapshot(folder.path()), {}, {}};
        std::erase_if(taken.files, [](const auto& entry) { return entry.first.starts_with("config"); });
        AppStateBorrow app;
        taken.programs = app->programs;
        taken.state = app->state;
        return taken;
    }

    const std::vector<ScriptedMessageBoxes::Shown>& shown() const { return boxes.boxes.shown; }

    std::shared_ptr<SettingsWindowHost> host;
    ScopedScriptedPickers pickers;
};

}  // namespace quendrel::testing
