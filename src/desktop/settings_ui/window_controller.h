#pragma once
// The settings window as start-up hands it to the application.

#include "app/settings_window_control.h"

namespace quendrel {

class WindowController final : public SettingsWindowControl {
public:
    void show(AppContext& context) override;
    void show_about(AppContext& context) override;
    void refresh_window(const CoreContext& core, AppState& app) override;
    void refresh_dialogs(const CoreContext& core, AppState& app) override;
    BoxParent parent(const AppState& app) override;
};

}  // namespace quendrel
