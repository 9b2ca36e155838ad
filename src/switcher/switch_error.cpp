/*
 * Turns I/O failures into SwitchError values carrying the path, the error text and whether access
 * was denied.
 */
#include "switcher/switch_error.h"

#include "paths/io_error.h"
#include "switcher/file_tree.h"

namespace quendrel {

SwitchError switch_error_for(const std::filesystem::path& path, IoError error) {
    // The message puts the path first, as in "path: error text".
    return SwitchError{path.string() + ": " + io_error_text(error), is_access_denied(error)};
}

Status<SwitchError> remove_path_checked(const std::filesystem::path& path) {
    if (auto removed = remove_path(path); !removed)
        return Status<SwitchError>::failure(switch_error_for(path, removed.error()));
    return {};
}

}  // namespace quendrel
