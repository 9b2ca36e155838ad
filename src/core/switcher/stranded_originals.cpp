#include "switcher/stranded_originals.h"

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <string_view>

#include "paths/io_error.h"
#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "paths/stored_path.h"
#include "switcher/file_tree.h"
#include "switcher/fingerprint.h"
#include "switcher/switch_session.h"
#include "switcher/target_folders.h"

namespace quendrel {
namespace {

using std::filesystem::path;

// What is at `p` itself; Missing where it or its folder is not there.
Result<EntryInfo> look_at(const CoreContext& core, const path& p) {
    auto info = core.files.entry_info(p);
    if (info) return info.value();
    if (info.error().code == ENOENT || info.error().code == ENOTDIR) return EntryInfo{};
    return Result<EntryInfo>::failure(p.native() + ": " + io_error_text(core.language(), info.error()));
}

// Whether the live entry holds one of the target's set versions. A switch puts copies in place, never
// links; what cannot be read holds none.
bool holds_a_set_version(const CoreContext& core, const Program& program, const Target& target, const path& live,
                         const EntryInfo& info) {
    if (info.type != EntryType::File && info.type != EntryType::Folder) return false;
    const auto held = content_hash(core.files, live);
    if (!held) return false;
    return std::ranges::any_of(program.sets, [&](const ConfigSet& set) {
        return std::ranges::any_of(set.files, [&](const Alternative& version) {
            return version.target == target.id && content_hash(core.files, expand_path(core.folders, version.path)) == held;
        });
    });
}

// Adds the target's helpers of the given kinds that are there to `found`.
Status<std::string> add_there(const CoreContext& core, const path& live, std::initializer_list<std::string_view> suffixes,
                              std::vector<path>& found) {
    for (std::string_view suffix : suffixes) {
        const path helper = managed_path(live.native(), suffix);
        auto info = look_at(core, helper);
        if (!info) return Status<std::string>::failure(info.error());
        if (info.value().type != EntryType::Missing) found.push_back(helper);
    }
    return {};
}

Status<std::string> add_helpers(const CoreContext& core, const Program& program, const Target& target,
                                bool live_changed, LeftHelpers& found) {
    const path live = expand_path(core.folders, target.path);
    // An original is kept where later switches find it.
    std::vector<path> kept;
    if (auto looked = add_there(core, live, {backup_suffix, absent_suffix}, kept); !looked || !kept.empty()) return looked;
    // The previous backup, where no backup took its place; a superseded marker, which is empty.
    if (auto looked = add_there(core, live, {backup_old_suffix}, found.stranded); !looked) return looked;
    if (auto looked = add_there(core, live, {absent_old_suffix}, found.copies); !looked) return looked;
    // A staged copy, or a set version moved aside: either holds the original if the live entry is a
    // copy put in its place.
    std::vector<path> may_hold;
    if (auto looked = add_there(core, live, {new_suffix, old_suffix}, may_hold); !looked || may_hold.empty()) return looked;
    bool live_may_be_a_copy = live_changed;
    if (!live_changed) {
        auto live_info = look_at(core, live);
        if (!live_info) return Status<std::string>::failure(live_info.error());
        live_may_be_a_copy = holds_a_set_version(core, program, target, live, live_info.value());
    }
    auto& where = live_may_be_a_copy ? found.stranded : found.copies;
    where.insert(where.end(), may_hold.begin(), may_hold.end());
    return {};
}

}  // namespace

Result<LeftHelpers> stranded_originals(const CoreContext& core, const std::vector<Program>& programs,
                                       std::optional<Id> only_program, bool live_changed) {
    LeftHelpers found;
    for (const Program& program : programs) {
        if (only_program && program.id != *only_program) continue;
        for (const Target& target : program.targets) {
            if (auto added = add_helpers(core, program, target, live_changed, found); !added)
                return Result<LeftHelpers>::failure(added.error());
        }
    }
    return found;
}

std::vector<std::string> remove_copies(const CoreContext& core, const std::vector<path>& copies) {
    std::vector<std::string> failures;
    TargetFolders folders(core.files, core.identity.user, core.language());
    for (const path& copy : copies) {
        // The managed folder's folder is the target's.
        if (auto reached = folders.reach(parent_of(parent_of(copy))); !reached) failures.push_back(reached.error().message);
    }
    if (!failures.empty()) return failures;
    if (auto locked = folders.lock(switch_lock_wait); !locked) return {locked.error().message};
    for (const path& copy : copies) {
        auto where = folders.locate(copy.native());
        IoStatus removed = where ? remove_entry(folders.ops(), *where.value().folder, where.value().name)
                                 : IoStatus::failure(where.error());
        if (!removed && removed.error().code != ENOENT)
            failures.push_back(copy.native() + ": " + io_error_text(core.language(), removed.error()));
    }
    return failures;
}

}  // namespace quendrel
