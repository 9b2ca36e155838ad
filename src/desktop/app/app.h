#pragma once
// The tray application of one run: it owns the toolkit, the receiver of posted work, the file
// choosers, the elevated run's starter, the switch desk, the records and the application state (with the tray
// icon, the hotkeys and the settings window it holds), and gives its handlers one context. Members
// end in reverse order: the state, and every Qt object it holds, is gone before the rest, and all of
// them before the toolkit.

#include <string>

#include "app/app_context.h"
#include "app/app_state.h"
#include "app/held_records.h"
#include "app/qt_toolkit.h"
#include "app/ui_post.h"
#include "desk/switch_desk.h"
#include "platform/file_pickers.h"

namespace quendrel {

class App {
public:
    // Needs a reachable display (platform/display.h). The tray reaches the core's services through
    // `core`, its settings window through `window` and shows its boxes with `boxes`; all must outlive
    // the App.
    App(const CoreContext& core, const std::string& program, SettingsWindowControl& window, MessageBoxes& boxes);
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    AppContext& context() { return context_; }
    AppStateSlot& state() { return state_; }
    HeldRecords& records() { return records_; }

private:
    QtToolkit toolkit_;
    UiPost posts_;
    SystemFilePickers pickers_;
    const ElevatedStarter elevated_starter_ = real_elevated_starter();
    // Its clearing thread ends before the toolkit goes, and after the state that shows the switch.
    SwitchDesk desk_;
    HeldRecords records_;
    AppStateSlot state_;
    AppContext context_;
};

}  // namespace quendrel
