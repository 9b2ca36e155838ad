/*
 * Saves configuration and state independently, so a failed config write does not stop the state
 * write, and collects one bilingual failure text per failed save. It then registers the hotkeys
 * anew unless one is being captured, refreshes the display and returns the texts; an empty result
 * means both files were saved.
 */
#include "app/save_all.h"

#include "app/refresh.h"
#include "model/config_file.h"
#include "base/language_flag.h"
#include "model/state_file.h"
#include "paths/io_error.h"

namespace quendrel {

std::vector<std::string> save_all(AppState& app) {
    std::vector<std::string> failures;
    if (const auto saved = save_config(app.config()); !saved) {
        failures.push_back(bilingual("Konfiguration konnte nicht gespeichert werden: ", "Could not save configuration: ") +
                           system_error_text(saved.error()));
    }
    if (const auto saved = save_state(app.state); !saved) {
        failures.push_back(bilingual("Status konnte nicht gespeichert werden: ", "Could not save state: ") +
                           system_error_text(saved.error()));
    }
    if (!app.hotkey_capture) app.hotkey_conflicts = register_hotkeys(app.hotkey_registration, app.programs);
    refresh_all(app);
    return failures;
}

}  // namespace quendrel
