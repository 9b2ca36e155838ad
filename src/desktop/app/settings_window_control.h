#pragma once
// The settings window as the application sees it. The window's controller implements this, and
// start-up hands it to the application for the tray run; the application reaches the window only
// through it.

#include "app/app_context.h"
#include "app/app_state.h"
#include "platform/message_boxes.h"

namespace quendrel {

class SettingsWindowControl {
public:
    virtual ~SettingsWindowControl() = default;

    // Creates the window when none is open, then shows it, restored and in front.
    virtual void show(AppContext& context) = 0;
    // Opens the About view in the open window.
    virtual void show_about(AppContext& context) = 0;
    // Bring the open window's content, or its dialogs, up to date; nothing without a window.
    virtual void refresh_window(const CoreContext& core, AppState& app) = 0;
    virtual void refresh_dialogs(const CoreContext& core, AppState& app) = 0;
    // The window as the parent of a box, or none while it is closed.
    virtual BoxParent parent(const AppState& app) = 0;
};

// A window that never opens: for a run without one (the command line, tests of the shell alone).
class NoSettingsWindow final : public SettingsWindowControl {
public:
    void show(AppContext&) override {}
    void show_about(AppContext&) override {}
    void refresh_window(const CoreContext&, AppState&) override {}
    void refresh_dialogs(const CoreContext&, AppState&) override {}
    BoxParent parent(const AppState&) override { return BoxParent(); }
};

}  // namespace quendrel
