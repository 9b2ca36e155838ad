/*
 * Saving and refreshing are independent: a failed save still re-registers the hotkeys and
 * refreshes, and only adds its text to the result.
 */
#include "app/save_and_refresh.h"

#include "app/held_records.h"
#include "app/refresh.h"
#include "base/ui_language.h"
#include "model/config_file.h"
#include "desk/switch_desk.h"

namespace quendrel {

std::vector<std::string> save_and_refresh_everywhere(AppContext& context, AppState& app) {
    std::vector<std::string> failures;
    const UiLanguage language = context.core.language();
    const Records& records = context.records.current();
    if (const auto saved = save_config(context.core.files, context.core.data_folder, records.config); !saved)
        failures.push_back(config_save_failure_text(language, context.core.data_folder, saved.error()));
    // The new registration's conflicts replace the old ones; during a capture both stay as they
    // were.
    if (!app.hotkey_capture) app.hotkey_conflicts = register_hotkeys(app.hotkey_registration, records.config.programs);
    refresh_all(context, app);
    return failures;
}

}  // namespace quendrel
