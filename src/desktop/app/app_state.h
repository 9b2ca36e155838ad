#pragma once
// What the tray and the window show and where the user is in them: the tray icon, the hotkeys, the
// status, the selection, the dialogs and the settings window. The records they show are held apart
// (app/held_records.h). It lives on the UI thread only; each handler borrows it for one operation and
// gives it back before any modal box.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_status.h"
#include "model/records.h"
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
    HotkeyRegistration hotkey_registration;
    std::unique_ptr<TrayIcon> tray_icon;
    AppStatus status = AppStatus::success("");
    std::optional<Id> selected_program;
    std::optional<Id> selected_set;
    ProgramDialogState program_dialog;
    SetDialogState set_dialog;
    std::map<Id, std::filesystem::path> set_dialog_draft;  // target id -> chosen version, while the dialog is open
    HotkeyConflicts hotkey_conflicts;
    std::shared_ptr<SettingsWindowHost> settings_window;  // present while the window is open
    std::optional<SetRef> hotkey_capture;
    bool about_open = false;
};

// Where the running application keeps its record. Only the thread that made the slot (the UI thread)
// can borrow the record; on any other thread a borrow finds nothing.
class AppStateSlot {
public:
    AppStateSlot();
    // The record is taken out first, so that nothing its destruction runs can borrow a half-destroyed
    // record; with it go the tray icon, the hotkeys and the settings window.
    ~AppStateSlot();
    AppStateSlot(const AppStateSlot&) = delete;
    AppStateSlot& operator=(const AppStateSlot&) = delete;

    // Start-up moves the record in once the data is loaded.
    void install(AppState state);

private:
    friend class AppStateBorrow;
    std::unique_ptr<AppState> state_;
    bool borrowed_ = false;
    std::thread::id owner_;
};

// A borrow of the slot's record; empty when it is already borrowed, not there yet, or asked for on
// another thread than the UI thread.
class AppStateBorrow {
public:
    explicit AppStateBorrow(AppStateSlot& slot);
    ~AppStateBorrow();
    AppStateBorrow(const AppStateBorrow&) = delete;
    AppStateBorrow& operator=(const AppStateBorrow&) = delete;

    explicit operator bool() const { return state_ != nullptr; }
    AppState& operator*() const { return *state_; }
    AppState* operator->() const { return state_; }
    // Gives the record back early, before a modal box.
    void release();

private:
    AppStateSlot& slot_;
    AppState* state_ = nullptr;
};

}  // namespace quendrel
