#pragma once
// Everything the running tray application knows. It lives on the UI thread only; each handler
// borrows it for one operation and gives it back before any modal box.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_status.h"
#include "model/records.h"
#include "platform/core_context.h"
#include "platform/tray_icon.h"
#include "tray/hotkey_registration.h"
#include "tray/menu_ids.h"

namespace quendrel {

class SettingsWindowHost;

struct ProgramDialogState {
    enum class Mode { Closed, New, Rename };
    Mode mode = Mode::Closed;
    Id program = 0;  // Rename only
};

struct SetDialogState {
    enum class Mode { Closed, New, Edit };
    Mode mode = Mode::Closed;
    Id set = 0;        // Edit only
    Id program = 0;    // while open
    bool is_default = false;
};

struct AppState {
    const CoreContext* core = nullptr;  // what the tray was started with; it outlives the record
    HotkeyRegistration hotkey_registration;
    std::vector<Program> programs;
    std::uint32_t version = Config::current_version;
    Id next_id = 0;
    Language language = Language::Auto;
    std::unique_ptr<TrayIcon> tray_icon;
    AppStatus status = AppStatus::success("");
    std::optional<Id> selected_program;
    std::optional<Id> selected_set;
    ProgramDialogState program_dialog;
    SetDialogState set_dialog;
    std::map<Id, std::filesystem::path> set_dialog_draft;  // target id -> chosen version, while the dialog is open
    State state;
    HotkeyConflicts hotkey_conflicts;
    std::shared_ptr<SettingsWindowHost> settings_window;  // present while the window is open
    std::optional<SetRef> hotkey_capture;
    bool about_open = false;

    Config config() const { return Config{version, next_id, language, programs}; }
};

// A borrow of the UI thread's record; empty when it is already borrowed or not there yet.
class AppStateBorrow {
public:
    AppStateBorrow();
    ~AppStateBorrow();
    AppStateBorrow(const AppStateBorrow&) = delete;
    AppStateBorrow& operator=(const AppStateBorrow&) = delete;

    explicit operator bool() const { return state_ != nullptr; }
    AppState& operator*() const { return *state_; }
    AppState* operator->() const { return state_; }
    // Gives the record back early, before a modal box.
    void release();

private:
    AppState* state_ = nullptr;
};

// The core's services the tray was started with; nothing while the record is borrowed or not there.
const CoreContext* core_of_the_record();

// Moves the record into the UI thread's slot; done once, by start-up.
void install_app_state(AppState state);

// Holds the record in the slot for one scope: the tray application's run. Leaving the scope destroys
// the record, and with it the tray icon, the hotkeys and the settings window, while the toolkit that
// owns their native parts still exists.
class InstalledAppState {
public:
    explicit InstalledAppState(AppState state) { install_app_state(std::move(state)); }
    ~InstalledAppState();
    InstalledAppState(const InstalledAppState&) = delete;
    InstalledAppState& operator=(const InstalledAppState&) = delete;
};

}  // namespace quendrel
