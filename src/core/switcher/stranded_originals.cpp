#include "switcher/stranded_originals.h"

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <string_view>

#include "base/text_format.h"
#include "base/time_left.h"
#include "base/ui_language.h"
#include "paths/io_error.h"
#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "paths/stored_path.h"
#include "switcher/entry_identity.h"
#include "switcher/file_tree.h"
#include "switcher/fingerprint.h"
#include "switcher/plan_progress.h"
#include "switcher/target_folders.h"

namespace quendrel {
namespace {

using std::filesystem::path;

bool leads_nowhere(IoError error) { return error.code == ENOENT || error.code == ENOTDIR; }

// Adds the target's helpers of the given kinds that are there to `found`. Answers why they could not
// be looked at.
Status<std::string> add_there(const CoreContext& core, const LookedAtTarget& target,
                              std::initializer_list<std::string_view> suffixes, bool marker,
                              std::vector<LeftHelper>& found) {
    for (std::string_view suffix : suffixes) {
        const path helper = managed_path(target.live.native(), suffix);
        auto info = core.files.entry_info(helper);
        if (!info && !leads_nowhere(info.error()))
            return Status<std::string>::failure(helper.native() + ": " + io_error_text(core.language(), info.error()));
        if (info && info.value().type != EntryType::Missing) found.push_back({helper, &target, marker});
    }
    return {};
}

// The folder that holds the target, as the switch reached it: a link to a folder leads there.
Status<std::string> folder_there(const CoreContext& core, const LookedAtTarget& target) {
    const path folder = parent_of(target.live);
    auto info = core.files.resolved_info(folder);
    if (info && info.value().type == EntryType::Folder) return {};
    if (!info && !leads_nowhere(info.error()))
        return Status<std::string>::failure(folder.native() + ": " + io_error_text(core.language(), info.error()));
    return Status<std::string>::failure(folder_not_there_text(core.language(), folder));
}

Status<std::string> add_helpers(const CoreContext& core, const LookedAtTarget& target, LeftHelpers& found) {
    if (auto there = folder_there(core, target); !there) return there;
    // An original is kept where later switches find it.
    std::vector<LeftHelper> kept;
    if (auto looked = add_there(core, target, {backup_suffix, absent_suffix}, false, kept); !looked) return looked;
    if (!kept.empty()) {
        std::vector<LeftHelper> beside;
        auto looked = add_there(core, target, {new_suffix, old_suffix, backup_old_suffix}, false, beside);
        for (const LeftHelper& helper : beside) found.beside_kept.push_back(helper.path);
        return looked;
    }
    if (auto looked = add_there(core, target, {backup_old_suffix}, false, found.stranded); !looked) return looked;
    if (auto looked = add_there(core, target, {absent_old_suffix}, true, found.maybe_copies); !looked) return looked;
    return add_there(core, target, {new_suffix, old_suffix}, false, found.maybe_copies);
}

// Whether the helper shows itself what it may be: an empty file for a marker, else a copy. Content
// alone cannot tell, for a set made as a copy of the original holds what the original holds; but a copy
// is staged after the original it replaces, so it is younger than the live entry before the swap and
// older after it (a live entry saved anew since is younger still, and the helper stays). What cannot
// be read or dated shows nothing.
bool shows_itself_a_copy(const CoreContext& core, FolderOps& ops, const LeftHelper& helper, const InFolder& at,
                         const EntryInfo& info, const EntryInfo& live) {
    if (helper.marker) return info.type == EntryType::File && info.size == 0;
    if (info.type != EntryType::File && info.type != EntryType::Folder) return false;
    if (live.type == EntryType::Missing || live.born_ns == 0 || info.born_ns <= live.born_ns) return false;
    const auto held = compared_content(ops, at);
    if (!held || !held.value()) return false;
    return std::ranges::any_of(helper.target->versions,
                               [&](const path& version) { return content_hash(core.files, version) == held.value(); });
}

}  // namespace

std::string folder_not_there_text(UiLanguage language, const path& folder) {
    return fill(bilingual(language, "der Ordner {} ist nicht vorhanden", "the folder {} is not there"), {folder.native()});
}

std::vector<Id> LeftHelpers::programs() const {
    std::vector<Id> found;
    const auto add = [&found](const LookedAtTarget* target) {
        if (std::ranges::find(found, target->program) == found.end()) found.push_back(target->program);
    };
    for (const LeftHelper& helper : stranded) add(helper.target);
    for (const LeftHelper& helper : maybe_copies) add(helper.target);
    for (const auto& [target, why] : unreached) add(target);
    return found;
}

std::vector<LookedAtTarget> targets_of(const CoreContext& core, const std::vector<Program>& programs,
                                       std::optional<Id> only_program, bool versions) {
    std::vector<LookedAtTarget> targets;
    for (const Program& program : programs) {
        if (only_program && program.id != *only_program) continue;
        for (const Target& target : program.targets) {
            LookedAtTarget looked{expand_path(core.folders, target.path), program.id, {}};
            for (const ConfigSet& set : program.sets) {
                for (const Alternative& version : set.files) {
                    if (versions && version.target == target.id)
                        looked.versions.push_back(expand_path(core.folders, version.path));
                }
            }
            targets.push_back(std::move(looked));
        }
    }
    return targets;
}

LeftHelpers helpers_left(const CoreContext& core, const std::vector<LookedAtTarget>& targets) {
    LeftHelpers found;
    for (const LookedAtTarget& target : targets) {
        if (auto added = add_helpers(core, target, found); !added) found.unreached.emplace_back(&target, added.error());
    }
    return found;
}

RemovedCopies remove_copies(const CoreContext& core, const std::vector<LeftHelper>& copies,
                            std::chrono::steady_clock::time_point deadline) {
    RemovedCopies removed;
    TargetFolders folders(core.files, core.identity.user, core.language());
    for (const LeftHelper& copy : copies) {
        // The managed folder's folder is the target's; the targets of one folder fail alike.
        auto reached = folders.reach(parent_of(copy.target->live));
        if (!reached && std::ranges::find(removed.failures, reached.error().message) == removed.failures.end())
            removed.failures.push_back(reached.error().message);
    }
    if (!removed.failures.empty()) return removed;
    if (auto locked = folders.lock(left_until(deadline)); !locked) return {{}, {}, {locked.error().message}};
    const auto failed = [&](const path& at, IoError error) {
        removed.failures.push_back(at.native() + ": " + io_error_text(core.language(), error));
    };
    // Every one is judged before any goes: where one cannot be judged, nothing is removed.
    struct Judged {
        const LeftHelper* copy;
        InFolder at;
        EntryIdentity identity;
    };
    std::vector<Judged> judged;
    for (const LeftHelper& copy : copies) {
        auto where = folders.locate(copy.path.native());
        if (!where) {
            failed(copy.path, where.error());
            continue;
        }
        auto info = folders.ops().entry_info(*where.value().folder, where.value().name);
        if (!info) {
            failed(copy.path, info.error());
            continue;
        }
        if (info.value().type == EntryType::Missing) continue;
        auto live = folders.entry_info(copy.target->live.native());
        if (!live) {
            failed(copy.target->live, live.error());
        } else if (shows_itself_a_copy(core, folders.ops(), copy, where.value(), info.value(), live.value())) {
            judged.push_back({&copy, where.value(), identity_of(info.value())});
        } else {
            removed.kept.push_back(copy);
        }
    }
    if (!removed.failures.empty()) return removed;
    for (const Judged& one : judged) {
        // Whatever took its name since it was judged was not judged, and stays.
        auto now = folders.ops().entry_info(*one.at.folder, one.at.name);
        if (!now) {
            failed(one.copy->path, now.error());
        } else if (now.value().type != EntryType::Missing && identity_of(now.value()) != one.identity) {
            removed.kept.push_back(*one.copy);
        } else if (auto gone = remove_entry(folders.ops(), *one.at.folder, one.at.name); !gone) {
            failed(one.copy->path, gone.error());
        } else if (!one.copy->marker) {
            removed.removed.push_back(one.copy->path);
        }
    }
    return removed;
}

}  // namespace quendrel
