#include "settings_ui/open_paths.h"

#include "app/refresh.h"
#include "base/language_flag.h"
#include "base/text_format.h"
#include "platform/desktop_open.h"
#include "switcher/file_tree.h"

namespace quendrel {

// The opener runs on its own and reports nothing back, so a missing path is caught here.
void open_or_reveal(AppState& app, const std::filesystem::path& path, bool reveal) {
    if (path_exists(path) && show_in_file_manager(path, reveal)) return;
    const std::string text = reveal ? fill(bilingual("{} konnte nicht im Dateimanager angezeigt werden.",
                                                     "Could not show {} in the file manager."),
                                           {path.native()})
                                    : fill(bilingual("{} konnte nicht geöffnet werden.", "Could not open {}."),
                                           {path.native()});
    set_error_status(app, text);
}

}  // namespace quendrel
