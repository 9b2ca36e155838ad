// Handlers that save or switch, against the real data files.

#include <gtest/gtest.h>

#include "app/app_state.h"
#include "settings_ui/callback_wiring.h"
#include "settings_ui/controller_fixture.h"
#include "win/settings_window_host.h"

namespace quendrel {
namespace {

using testing::ControllerFixture;
using testing::read_text;
using testing::write_text;

// Each test attaches the settings window and selects program 1 and set 3. It then emits a window
// signal and runs the posted work, so the handler has finished before the checks.
class SavingTest : public ::testing::Test, public ControllerFixture {
protected:
    void SetUp() override {
        host = attach_window();
        // The borrow lives only until SetUp returns, so it is released before any handler needs
        // the shared state.
        AppStateBorrow app(context.state);
        app->selected_program = 1;
        app->selected_set = 3;
    }

    std::filesystem::path config_file() const { return folder / "config/Quendrel/config.json"; }
    SettingsWindow& window() { return host->window(); }

    std::shared_ptr<SettingsWindowHost> host;
};

TEST_F(SavingTest, ARemovedHotkeyIsSaved) {
    emit window().clear_hotkey();
    run_posted_work();
    const std::string saved = read_text(config_file());
    EXPECT_NE(saved.find("\"Night\""), std::string::npos);
    EXPECT_EQ(saved.find("Strg+K"), std::string::npos);
    EXPECT_EQ(window().status_text(), "Removed hotkey from “Night”");
}

TEST_F(SavingTest, AChosenLanguageIsSaved) {
    emit window().language_selected(2);
    run_posted_work();
    EXPECT_NE(read_text(config_file()).find("\"language\": \"en\""), std::string::npos);
}

// A plain file placed where the config folder belongs makes the save fail. The status then carries
// the start of the warning box's text instead of the success message.
TEST_F(SavingTest, AFailedSaveTurnsTheStatusIntoTheFailure) {
    write_text(folder / "config/Quendrel", "a file where the data folder belongs");
    emit window().language_selected(2);
    run_posted_work();
    EXPECT_FALSE(window().status_ok());
    EXPECT_NE(window().status_text(), "Language changed");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].level, BoxLevel::Warning);
    EXPECT_NE(window().status_text().toStdString().find(boxes.shown[0].text.substr(0, 20)), std::string::npos);
}

// Only a.conf changes, since Night replaces only that target; b.conf keeps its original content.
TEST_F(SavingTest, ActivateSwitchesToTheShownSet) {
    emit window().activate_set();
    run_posted_work();
    EXPECT_EQ(read_text(folder / "live/a.conf"), "night a");
    EXPECT_EQ(read_text(folder / "live/b.conf"), "original b");
    EXPECT_EQ(held_state().active.at(1), 3u);
    EXPECT_TRUE(boxes.shown.empty());
}

// Program 99 is not in the records, so activating changes no live file, shows no box and records
// no active set.
TEST_F(SavingTest, ActivateWithoutAProgramDoesNothing) {
    {
        AppStateBorrow app(context.state);
        app->selected_program = 99;
    }
    emit window().activate_set();
    run_posted_work();
    EXPECT_EQ(read_text(folder / "live/a.conf"), "original a");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(held_state().active.empty());
}

}  // namespace
}  // namespace quendrel
