/*
 * Builds the two texts shown for a path: its parent folder in stored %NAME% form and its last
 * name.
 */
#include "paths/path_display.h"

#include "base/utf8.h"
#include "paths/path_parts.h"
#include "paths/stored_path.h"

namespace quendrel {

std::string display_parent(const UserFolders& user, const std::filesystem::path& path) {
    const std::filesystem::path parent = parent_of(path);
    // A bare name or the root has no parent, so nothing is contracted.
    return parent.empty() ? std::string() : contract_path(user, parent);
}

std::string display_file_name(const std::filesystem::path& path) { return lossy_utf8(name_of(path).native()); }

}  // namespace quendrel
