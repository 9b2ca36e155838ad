#include "settings_ui/open_paths.h"

#include "app/late_error.h"
#include "app/ui_post.h"
#include "platform/desktop_open.h"
#include "switcher/file_tree.h"

namespace quendrel {

// The opener runs on its own and answers later, so a missing path is caught here; either way the box
// comes after the handler that asked has returned.
void open_or_reveal(AppContext& context, const std::filesystem::path& path, bool reveal) {
    const bool missing = !path_exists(context.core.files, path);
    const std::string text = not_opened_text(context.core.language(), path.native(), reveal, missing);
    NotOpened report = [&context, text] { show_late_error(context, text); };
    if (missing) return context.posts.post(std::move(report));
    show_in_file_manager(path, reveal, std::move(report));
}

}  // namespace quendrel
