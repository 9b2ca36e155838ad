#pragma once
// The controller's commands on the fixture's program, with the window's callbacks connected,
// scripted boxes and choosers, and the real data files.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <utility>

#include "app/app_state.h"
#include "model/config_file.h"
#include "platform/fake/faulty_file_ops.h"
#include "settings_ui/controller_fixture.h"
#include "switcher/tree_snapshot.h"
#include "win/settings_window_host.h"

namespace quendrel::testing {

class CommandTest : public ::testing::Test, public ControllerFixture {
protected:
    void SetUp() override {
        host = attach_window();
        AppStateBorrow app(context.state);
        app->selected_program = 1;
    }

    SettingsWindow& window() { return host->window(); }
    std::filesystem::path config_file() const { return folder / "config/Quendrel/config.json"; }
    std::string saved_config() const { return read_text(config_file()); }

    // config.json as the program keeps it, so that what an interrupted switch left is checked against
    // the programs it switched.
    void keep_config_on_disk() { EXPECT_TRUE(save_config(core.files, core.data_folder, config())); }

    // Activates the set from the window, as the user does, and checks that it is live.
    void activate(Id set) {
        {
            AppStateBorrow app(context.state);
            app->selected_set = set;
        }
        emit window().activate_set();
        run_posted_work();
        ASSERT_EQ(held_state().active.count(1), set == 2 ? 0u : 1u);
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
        taken.programs = config().programs;
        taken.state = held_state();
        return taken;
    }

    const std::vector<ScriptedMessageBoxes::Shown>& shown() const { return boxes.shown; }

    std::vector<Program> programs_now() { return config().programs; }

    // The fixture's program as `programs` has it, with `set` live again.
    void restore_live(const std::vector<Program>& programs, Id set) {
        change_records([&](Records& r) { r.config.programs = programs; });
        AppStateBorrow(context.state)->selected_program = 1;
        keep_config_on_disk();
        activate(set);
    }

    // After a stored change to the live set: the new version is live, or, where putting it in place
    // failed, the first set is live with the original back.
    void expect_in_place_or_fallen_back(const std::string& live, const std::string& version,
                                        const std::string& original, std::size_t step) {
        const bool fell_back = held_state().active.empty();
        EXPECT_EQ(read_text(folder / live), fell_back ? original : version) << "step " << step;
    }

    // Fails each file step of `command` in turn, each time from the start `restore` sets up. Where the
    // command did not complete, every file and the state must be as they were; where it did (a step
    // after the switch failed), `check_completed` looks.
    void sweep_faults(const std::function<void()>& command, const std::function<void()>& restore,
                      const std::function<bool()>& completed, const std::function<void(std::size_t)>& check_completed) {
        keep_config_on_disk();
        std::size_t steps = 0;
        {
            FaultScope ops(faulty_files);
            command();
            steps = ops->call_count();
        }
        ASSERT_TRUE(completed());
        restore();
        std::size_t refused = 0;
        for (std::size_t step = 1; step <= steps; ++step) {
            const auto before = snapshot_all();
            {
                FaultScope ops(faulty_files);
                ops->fail_call(step, EIO);
                command();
            }
            if (!completed()) {
                ++refused;
                EXPECT_EQ(snapshot_all(), before) << "step " << step;
                continue;
            }
            check_completed(step);
            restore();
        }
        EXPECT_GT(refused, 0u);
    }

    std::shared_ptr<SettingsWindowHost> host;
};

}  // namespace quendrel::testing
