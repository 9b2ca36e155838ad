#include "switcher/lent_write.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "base/text_hash.h"
#include "base/ui_language.h"
#include "base/text_format.h"
#include "paths/io_error.h"
#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "platform/ownership.h"
#include "switcher/entry_identity.h"
#include "switcher/switch_error.h"
#include "switcher/trusted_walk.h"
#include "switcher/tree_stream.h"

namespace quendrel {
namespace {

using std::filesystem::path;
using Checked = Status<SwitchError>;
constexpr std::uint32_t owner_write = 0200;

std::string not_given_back(UiLanguage language, const path& p, IoError error) {
    return fill(bilingual(language, "{} konnte nicht wieder schreibgeschützt werden: {}",
                          "{} could not be made read-only again: {}"),
                {p.native(), io_error_text(language, error)});
}

std::string not_lent(UiLanguage language, const path& p, IoError error) {
    return fill(bilingual(language, "{} konnte nicht vorübergehend beschreibbar gemacht werden: {}",
                          "{} could not be made writable for the moment: {}"),
                {p.native(), io_error_text(language, error)});
}

// A folder found at a place: the held one itself, or one opened from the held folder it lies in.
struct FoundFolder {
    FolderHandle opened;  // empty when `folder` is held
    const OpenFolder* folder = nullptr;
    const OpenFolder* found_in = nullptr;  // the held folder it lies in, or the folder itself when held
    EntryInfo info;
};

// The folder at `p`, if one is there; an error only when looking failed. A place outside the held
// folders holds none of them.
IoResult<std::optional<FoundFolder>> folder_at(const TargetFolders& folders, const path& p) {
    using Found = IoResult<std::optional<FoundFolder>>;
    FoundFolder found;
    found.folder = folders.held(p);
    found.found_in = found.folder;
    if (found.folder == nullptr) {
        auto where = folders.locate(p);
        if (!where) {
            const int code = where.error().code;
            return code == ENOENT || code == EXDEV ? Found(std::nullopt) : Found::failure(where.error());
        }
        auto opened = folders.ops().open_folder(*where.value().folder, where.value().name);
        if (!opened) {
            const int code = opened.error().code;
            if (code == ENOENT || code == ENOTDIR || code == ELOOP) return Found(std::nullopt);
            return Found::failure(opened.error());
        }
        found.opened = std::move(opened.value());
        found.folder = found.opened.get();
        found.found_in = where.value().folder;
    }
    auto info = folders.ops().folder_info(*found.folder);
    if (!info) return Found::failure(info.error());
    found.info = info.value();
    return Found(std::move(found));
}

// Whether the folder found is the one lent to, wherever it is now and whatever device number its
// file system has now. One that could not be looked at is taken for another.
bool same_folder(const TargetFolders& folders, const LentWrite& lent, const FoundFolder& found) {
    auto recorded = is_recorded_entry(folders.ops(), {lent.device, lent.inode, lent.born_ns}, found.info, *found.found_in);
    return recorded && recorded.value();
}

Checked add_folder(const TargetFolders& folders, const path& p, std::vector<LentWrite>& lent) {
    auto found = folder_at(folders, p);
    if (!found) return Checked::failure(switch_error_for(folders.language(), p, found.error()));
    if (!found.value()) return {};
    const EntryInfo& info = found.value()->info;
    if (info.owner != effective_user_id() || (info.mode & owner_write) != 0) return {};
    // Many targets share their folders: each is lent to once.
    if (std::ranges::none_of(lent, [&](const LentWrite& l) { return l.device == info.device && l.inode == info.inode; }))
        lent.push_back({p, info.mode, info.device, info.inode, info.born_ns});
    return {};
}

// What a Copy step copies, looked at itself: a set's version where its path leads, else the backup.
Result<EntryInfo, SwitchError> copied_source(const ItemPlan& plan, const PlannedStep& step,
                                             const TargetFolders& folders, SourceReader& sources) {
    using Looked = Result<EntryInfo, SwitchError>;
    const path from = plan.path(step.from);
    if (!plan.set_version) {
        auto info = folders.entry_info(from);
        if (!info) return Looked::failure(switch_error_for(folders.language(), from, info.error()));
        return info.value();
    }
    auto walk = sources.walk(from);
    if (!walk) return Looked::failure(switch_error_for(folders.language(), from, walk.error()));
    auto first = first_entry(*walk.value());
    if (!first) return Looked::failure(switch_error_for(folders.language(), from, first.error()));
    return first.value().info;
}

// Whether the plan copies a read-only folder into place.
Result<bool, SwitchError> copies_read_only_folder(const ItemPlan& plan, const TargetFolders& folders,
                                                  SourceReader& sources) {
    if (plan.kind != TargetKind::Folder) return false;
    for (const PlannedStep& step : plan.steps) {
        if (step.kind != PlannedStep::Kind::Copy) continue;
        auto info = copied_source(plan, step, folders, sources);
        if (!info) return Result<bool, SwitchError>::failure(info.error());
        return info.value().type == EntryType::Folder && (info.value().mode & owner_write) == 0;
    }
    return false;
}

// `now` moved from `from` to `to`, when it is `from` or lies inside it.
bool moved_along(path& now, const path& from, const path& to) {
    const auto [rest_of_from, rest] = std::mismatch(from.begin(), from.end(), now.begin(), now.end());
    if (rest_of_from != from.end()) return false;
    path moved = to;
    for (auto part = rest; part != now.end(); ++part) moved /= *part;
    now = std::move(moved);
    return true;
}

// Where `folder` is once every step of the plans ran: a rename or swap of it, or of a folder above it,
// moves it.
path where_placed(const path& folder, const std::vector<ItemPlan>& plans) {
    path now = folder;
    for (const ItemPlan& plan : plans) {
        const EntryPaths paths(plan);
        for (const PlannedStep& step : plan.steps) {
            if (step.kind == PlannedStep::Kind::Rename) {
                moved_along(now, paths(step.from), paths(step.to));
            } else if (step.kind == PlannedStep::Kind::Exchange) {
                const path a = paths(step.from), b = paths(step.to);
                if (!moved_along(now, a, b)) moved_along(now, b, a);
            }
        }
    }
    return now;
}

// Where a lent folder may be now: the folders the plans write in never move. A placed switch ran
// every step, so a folder target can only be where they moved it; a switch undone halfway may have
// left it at any of the places its steps name.
std::vector<path> places_of(const LentWrite& lent, const std::vector<ItemPlan>& plans, bool placed) {
    std::vector<path> places;
    std::unordered_set<std::string> named;  // many targets share their folders
    const auto add = [&](const path& p) {
        if (named.insert(p.native()).second) places.push_back(p);
    };
    add(placed ? where_placed(lent.folder, plans) : lent.folder);
    for (const ItemPlan& plan : plans) {
        const std::string live = plan.live.text();
        add(parent_of(live));
        add(managed_folder_of(live));
        if (placed) continue;
        const EntryPaths paths(plan);
        for (const PlannedStep& step : plan.steps) {
            if (step.kind == PlannedStep::Kind::Rename || step.kind == PlannedStep::Kind::Exchange)
                add(paths(step.from));
            add(paths(step.to));
        }
    }
    return places;
}

// The lent folder where it is now, among the places the plans may have left it; nothing when it is
// gone, or an error when a place that may hold it could not be looked at.
IoResult<std::optional<FoundFolder>> lent_folder_now(const LentWrite& lent, const std::vector<ItemPlan>& plans,
                                                     bool placed, const TargetFolders& folders) {
    using Found = IoResult<std::optional<FoundFolder>>;
    std::optional<IoError> looking_failed;
    for (const path& place : places_of(lent, plans, placed)) {
        auto found = folder_at(folders, place);
        if (!found) looking_failed = found.error();
        if (!found || !found.value() || !same_folder(folders, lent, *found.value())) continue;
        return found;
    }
    if (looking_failed) return Found::failure(*looking_failed);
    return Found(std::nullopt);
}

// Only what lending did is undone or done again: the owner's write bit goes or comes, nothing else
// changes, and only on a folder the user owns and that was read-only when it was lent. A folder
// whose mode is neither what lending found nor what it made has been changed by its owner since.
void set_lent_write(const LentWrite& lent, const std::vector<ItemPlan>& plans, bool placed, bool writable,
                    const TargetFolders& folders, std::vector<std::string>& failures) {
    if ((lent.mode & owner_write) != 0) return;
    auto found = lent_folder_now(lent, plans, placed, folders);
    if (!found) {
        failures.push_back(writable ? not_lent(folders.language(), lent.folder, found.error())
                                    : not_given_back(folders.language(), lent.folder, found.error()));
        return;
    }
    if (!found.value()) return;
    const EntryInfo& now = found.value()->info;
    const std::uint32_t from = writable ? lent.mode : lent.mode | owner_write;
    if (now.owner != effective_user_id() || now.mode != from) return;
    const std::uint32_t to = writable ? lent.mode | owner_write : lent.mode;
    if (auto set = folders.ops().set_folder_mode(*found.value()->folder, to); !set) {
        const path& p = found.value()->folder->path();
        failures.push_back(writable ? not_lent(folders.language(), p, set.error())
                                    : not_given_back(folders.language(), p, set.error()));
    }
}

// The plan whose copy is the copy of a read-only folder at `live`.
const ItemPlan* plan_of_copy(const std::vector<ItemPlan>& plans, const path& live) {
    const auto found =
        std::ranges::find_if(plans, [&](const ItemPlan& plan) { return path(plan.live.text()) == live; });
    return found == plans.end() ? nullptr : &*found;
}

bool copies_read_only(const ItemPlan& plan, const WriteLoans& loans) {
    return plan.kind == TargetKind::Folder &&
           std::ranges::find(loans.copies, path(plan.live.text())) != loans.copies.end();
}

// The plan's staged copy at `p`, known by the identity recorded when it was made; nothing when
// something else, or nothing, is there.
IoResult<std::optional<FoundFolder>> copy_at(const ItemPlan& plan, const path& p, const TargetFolders& folders) {
    using Found = IoResult<std::optional<FoundFolder>>;
    auto found = folder_at(folders, p);
    if (!found || !found.value()) return found;
    auto recorded =
        is_recorded_entry(folders.ops(), plan.staged_identity, found.value()->info, *found.value()->found_in);
    if (!recorded) return Found::failure(recorded.error());
    if (!recorded.value()) return Found(std::nullopt);
    return found;
}

// Gives the copy at `p` the owner's write bit, or takes it away, through the copy itself.
IoStatus set_copy_write(const ItemPlan& plan, const path& p, bool writable, const TargetFolders& folders) {
    auto found = copy_at(plan, p, folders);
    if (!found) return IoStatus::failure(found.error());
    if (!found.value()) return {};
    const std::uint32_t mode = found.value()->info.mode;
    const std::uint32_t wanted = writable ? mode | owner_write : mode & ~owner_write;
    if (wanted == mode) return {};
    return folders.ops().set_folder_mode(*found.value()->folder, wanted);
}

// The folders that the plans write in, each looked at once though many targets share them: a
// folder's text is looked up as it is, with no string made for it.
class WrittenFolders {
public:
    bool first_time(std::string_view folder) {
        if (seen_.contains(folder)) return false;
        seen_.emplace(folder);
        return true;
    }

private:
    std::unordered_set<std::string, TextHash, std::equal_to<>> seen_;
};

}  // namespace

Result<WriteLoans, SwitchError> write_loans(const std::vector<ItemPlan>& plans, const TargetFolders& folders,
                                            SourceReader& sources) {
    WriteLoans loans;
    WrittenFolders written;
    std::string managed;
    for (const ItemPlan& plan : plans) {
        managed.clear();
        EntryPaths(plan).append_managed_folder(managed);
        // Its folder, its managed folder, and the folder target it moves.
        const std::string folder_target = plan.kind == TargetKind::Folder ? plan.live.text() : std::string();
        const std::string_view plan_folders[] = {plan.live.split().folder, managed, folder_target};
        for (std::string_view folder : plan_folders) {
            if (folder.empty() || !written.first_time(folder)) continue;
            if (auto added = add_folder(folders, path(folder), loans.folders); !added)
                return Result<WriteLoans, SwitchError>::failure(added.error());
        }
        auto read_only = copies_read_only_folder(plan, folders, sources);
        if (!read_only) return Result<WriteLoans, SwitchError>::failure(read_only.error());
        if (read_only.value()) loans.copies.push_back(plan.live.text());
    }
    return loans;
}

Status<SwitchError> lend_write(const WriteLoans& loans, const TargetFolders& folders) {
    for (const LentWrite& lent : loans.folders) {
        auto found = folder_at(folders, lent.folder);
        if (!found) return Checked::failure(switch_error_for(folders.language(), lent.folder, found.error()));
        // The checks saw it a moment ago: anything else there now is not what they saw.
        if (!found.value() || !same_folder(folders, lent, *found.value()))
            return Checked::failure(switch_error_for(folders.language(), lent.folder, IoError{ESTALE}));
        if (auto set = folders.ops().set_folder_mode(*found.value()->folder, lent.mode | owner_write); !set)
            return Checked::failure(switch_error_for(folders.language(), lent.folder, set.error()));
    }
    return {};
}

Status<SwitchError> lend_write_to_copy(FolderOps& ops, UiLanguage language, const ItemPlan& plan,
                                       const InFolder& copy, const WriteLoans& loans) {
    if (std::ranges::find(loans.copies, path(plan.live.text())) == loans.copies.end()) return {};
    const path where = copy.folder->path() / copy.name;
    auto opened = ops.open_folder(*copy.folder, copy.name);
    if (!opened) return Checked::failure(switch_error_for(language, where, opened.error()));
    auto info = ops.folder_info(*opened.value());
    if (!info) return Checked::failure(switch_error_for(language, where, info.error()));
    // Only the copy just made: whatever took its name since keeps its mode.
    auto made = is_recorded_entry(ops, plan.staged_identity, info.value(), *copy.folder);
    if (!made) return Checked::failure(switch_error_for(language, where, made.error()));
    if (!made.value()) return Checked::failure(switch_error_for(language, where, IoError{ESTALE}));
    if (auto set = ops.set_folder_mode(*opened.value(), info.value().mode | owner_write); !set)
        return Checked::failure(switch_error_for(language, where, set.error()));
    return {};
}

std::vector<std::string> lend_write_again(const WriteLoans& loans, const std::vector<ItemPlan>& plans, bool placed,
                                          const TargetFolders& folders) {
    std::vector<std::string> failures;
    for (const LentWrite& folder : loans.folders) set_lent_write(folder, plans, placed, true, folders, failures);
    return failures;
}

std::vector<path> still_writable(const WriteLoans& loans, const std::vector<ItemPlan>& plans,
                                 const TargetFolders& folders) {
    std::vector<path> writable;
    for (const LentWrite& lent : loans.folders) {
        if ((lent.mode & owner_write) != 0) continue;
        auto found = lent_folder_now(lent, plans, true, folders);
        if (found && found.value() && found.value()->info.mode == (lent.mode | owner_write))
            writable.push_back(found.value()->folder->path());
    }
    for (const path& copy : loans.copies) {
        const ItemPlan* plan = plan_of_copy(plans, copy);
        if (plan == nullptr) continue;
        auto found = copy_at(*plan, copy, folders);
        if (found && found.value() && (found.value()->info.mode & owner_write) != 0) writable.push_back(copy);
    }
    return writable;
}

std::vector<std::string> give_back_write(const WriteLoans& loans, const std::vector<ItemPlan>& plans, bool placed,
                                         const TargetFolders& folders) {
    std::vector<std::string> failures;
    for (const LentWrite& folder : loans.folders) set_lent_write(folder, plans, placed, false, folders, failures);
    if (!placed) return failures;
    for (const path& copy : loans.copies) {
        const ItemPlan* plan = plan_of_copy(plans, copy);
        if (plan == nullptr) continue;
        if (auto taken = set_copy_write(*plan, copy, false, folders); !taken)
            failures.push_back(not_given_back(folders.language(), copy, taken.error()));
    }
    return failures;
}

Status<SwitchError> make_placed_copy_read_only(const ItemPlan& plan, const WriteLoans& loans,
                                               const TargetFolders& folders) {
    if (!copies_read_only(plan, loans)) return {};
    const path live = plan.live.text();
    auto found = copy_at(plan, live, folders);
    if (!found) return Checked::failure(switch_error_for(folders.language(), live, found.error()));
    // The step that put it there has just been done: anything else there is not what it put there.
    if (!found.value()) return Checked::failure(switch_error_for(folders.language(), live, IoError{ESTALE}));
    const std::uint32_t mode = found.value()->info.mode;
    if (auto set = folders.ops().set_folder_mode(*found.value()->folder, mode & ~owner_write); !set)
        return Checked::failure(switch_error_for(folders.language(), live, set.error()));
    return {};
}

IoStatus set_copy_writable(const ItemPlan& plan, const path& where, bool writable, const WriteLoans& loans,
                           const TargetFolders& folders) {
    if (!copies_read_only(plan, loans)) return {};
    return set_copy_write(plan, where, writable, folders);
}

}  // namespace quendrel
