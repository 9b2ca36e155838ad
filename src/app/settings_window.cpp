/*
 * Keeps one process-wide pointer to the settings window control. It starts at an implementation
 * whose calls do nothing and whose parent is empty. InstalledSettingsWindow points it at a real
 * control for its own lifetime and points it back on destruction, so callers never get null.
 */
#include "app/settings_window.h"

namespace quendrel {
namespace {

class NoSettingsWindow final : public SettingsWindowControl {
public:
    void show() override {}
    void show_about() override {}
    void refresh_window(AppState&) override {}
    void refresh_dialogs(AppState&) override {}
    BoxParent parent(const AppState&) override { return BoxParent(); }
};

NoSettingsWindow no_window;
SettingsWindowControl* installed = &no_window;  // used on the UI thread only

}  // namespace

SettingsWindowControl& settings_window_control() { return *installed; }

InstalledSettingsWindow::InstalledSettingsWindow(SettingsWindowControl& control) { installed = &control; }

InstalledSettingsWindow::~InstalledSettingsWindow() { installed = &no_window; }

}  // namespace quendrel
