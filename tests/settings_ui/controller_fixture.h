#pragma once
// The controller on a temporary data folder: an application state with one program whose files
// are real, global hotkeys in memory, scripted boxes, and posted work run on demand.

#include <QCoreApplication>
#include <QObject>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "app/app_state.h"
#include "app/shell_desk.h"
#include "app/ui_post.h"
#include "base/ui_language.h"
#include "platform/fake/fake_termination.h"
#include "platform/fake/faulty_file_ops.h"
#include "platform/file_ops.h"
#include "platform/scripted_file_pickers.h"
#include "platform/scripted_message_boxes.h"
#include "settings_ui/callback_wiring.h"
#include "settings_ui/model_fixtures.h"
#include "settings_ui/window_controller.h"
#include "support/temp_folder.h"
#include "tray/hotkey_text.h"
#include "win/row_list_model.h"
#include "win/settings_window_host.h"

namespace quendrel::testing {

// Grabs in memory; combinations in `taken` belong to another program.
class FakeHotkeys : public GlobalHotkeys {
public:
    bool grab(const HotkeyCombination& combination) override {
        if (taken.contains(combination.id) || grabbed.contains(combination.id)) return false;
        grabbed.insert(combination.id);
        return true;
    }
    bool release(std::uint32_t id) override { return grabbed.erase(id) > 0; }

    std::set<std::uint32_t> grabbed;
    std::set<std::uint32_t> taken;
};

// Scripted boxes during which other posted work can run, as a hotkey press does while a real box is
// open: `meanwhile` runs once, at the next box.
class BoxesWithWorkMeanwhile : public ScriptedMessageBoxes {
public:
    BoxAnswer show(const BoxParent& parent, BoxLevel level, BoxButtons buttons, const std::string& text) override {
        if (meanwhile) std::exchange(meanwhile, nullptr)();
        return ScriptedMessageBoxes::show(parent, level, buttons, text);
    }

    std::function<void()> meanwhile;
};

// Scripted choosers during which other posted work can run, as it does while a real chooser is open:
// `meanwhile` runs once, at the next chooser.
class PickersWithWorkMeanwhile : public ScriptedFilePickers {
public:
    std::vector<std::filesystem::path> pick(const BoxParent& parent, PickKind kind, const std::string& title,
                                            const std::filesystem::path& start_folder) override {
        if (meanwhile) std::exchange(meanwhile, nullptr)();
        return ScriptedFilePickers::pick(parent, kind, title, start_folder);
    }

    std::function<void()> meanwhile;
};

inline std::uint32_t hotkey_id(const char* text) { return parse_hotkey(UiLanguage::English, text).value().id; }

// Reads one field of one row of a window list model.
inline QVariant field(const RowListModel& model, int row, const QByteArray& name) {
    const QHash<int, QByteArray> roles = model.roleNames();
    return model.data(model.index(row), roles.key(name));
}

class ControllerFixture {
public:
    // Program 1 "Editor" with the live files a.conf and b.conf; its sets: Default (2), Night (3,
    // Strg+K, replaces a.conf with night/a.conf) and Day (4, no hotkey).
    ControllerFixture() {
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        write_text(folder / "live/a.conf", "original a");
        write_text(folder / "live/b.conf", "original b");
        write_text(folder / "night/a.conf", "night a");

        AppState app;
        auto hotkeys = std::make_unique<FakeHotkeys>();
        fake_hotkeys = hotkeys.get();
        app.hotkey_registration.facility = std::move(hotkeys);
        app.next_id = 4;
        app.programs = {program(1, "Editor",
                                {file_target(10, folder / "live/a.conf"), file_target(11, folder / "live/b.conf")},
                                {config_set(2, "Default"),
                                 config_set(3, "Night", {{10, (folder / "night/a.conf").string()}}, "Strg+K"),
                                 config_set(4, "Day")})};
        app.hotkey_conflicts = register_hotkeys(app.hotkey_registration, app.programs);
        app.status = AppStatus::success("Ready");
        state_slot.install(std::move(app));
    }

    ~ControllerFixture() {
        run_posted_work();
        ::unsetenv("XDG_CONFIG_HOME");
    }

    // A window with every callback connected, held by the application state like an open window.
    std::shared_ptr<SettingsWindowHost> attach_window() {
        auto window = std::make_shared<SettingsWindowHost>();
        connect_callbacks(context, window);
        AppStateBorrow app(context.state);
        app->settings_window = window;
        return window;
    }

    // Runs everything posted to the UI thread, including what that work posts in turn.
    // The work posted, and the removal a switch among it left for after its answer.
    void run_posted_work() {
        for (int round = 0; round < 10; ++round) QCoreApplication::processEvents();
        desk.wait_for_clearing();
    }

    TempFolder folder;
    // What the commands do on disk goes through a fault-injecting door, which a test arms for a scope
    // (FaultScope) and which otherwise passes every step on.
    std::unique_ptr<FileOps> real_files = make_system_file_ops();
    FaultyFileOps faulty_files{*real_files};
    // A user whose config folder is the test's own.
    const CoreContext core{system_clock(),
                           faulty_files,
                           unrequested_termination(),
                           folder / "config" / "Quendrel",
                           std::make_unique<TextLanguage>(UiLanguage::English),
                           {},
                           UserFolders{{{"XDG_CONFIG_HOME", (folder / "config").string()}}, ""}};
    UiPost posts;
    PickersWithWorkMeanwhile pickers;
    BoxesWithWorkMeanwhile boxes;
    // Offered whatever the machine: what the program's install allows is tested on its own.
    ElevatedStarter elevated_starter{[](UiLanguage) { return std::optional<std::string>(); }, start_elevated_and_read};
    SwitchDesk desk{core, interactive_desk_settings()};
    AppStateSlot state_slot;
    WindowController window_controller;
    AppContext context{core, state_slot, window_controller, posts, pickers, boxes, elevated_starter, desk};
    FakeHotkeys* fake_hotkeys = nullptr;
};

}  // namespace quendrel::testing
