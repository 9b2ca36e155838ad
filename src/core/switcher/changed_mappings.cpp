/*
 * Compares, target by target, the path chosen in an edit with the path the set holds now, and
 * collects the ids of targets where same_source finds them different.
 */
#include "switcher/changed_mappings.h"

#include <algorithm>
#include <optional>

#include "paths/stored_path.h"
#include "switcher/source_compare.h"

namespace quendrel {

std::vector<Id> changed_mappings(const UserFolders& user, const std::vector<Target>& targets,
                                 const std::map<Id, std::filesystem::path>& pending, const ConfigSet& set) {
    std::vector<Id> changed;
    for (const Target& target : targets) {
        std::optional<std::filesystem::path> chosen;
        // A target missing from `pending` compares as no choice (nullopt).
        if (const auto found = pending.find(target.id); found != pending.end()) chosen = found->second;
        std::optional<std::filesystem::path> current;
        // Only the first alternative for the target is compared, since find_if stops there.
        const auto alternative = std::find_if(set.files.begin(), set.files.end(),
                                              [&](const Alternative& a) { return a.target == target.id; });
        if (alternative != set.files.end()) current = expand_path(user, alternative->path);
        if (!same_source(chosen, current)) changed.push_back(target.id);
    }
    return changed;
}

}  // namespace quendrel
