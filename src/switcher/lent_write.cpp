#include "switcher/lent_write.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "base/language_flag.h"
#include "base/text_format.h"
#include "paths/io_error.h"
#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "platform/ownership.h"
#include "switcher/switch_error.h"

namespace quendrel {
namespace {

using std::filesystem::path;
using Checked = Status<SwitchError>;
constexpr std::uint32_t owner_write = 0200;

bool same_folder(const LentWrite& lent, const EntryInfo& info) {
    return info.type == EntryType::Folder && info.device == lent.device && info.inode == lent.inode;
}

Checked set_mode(const path& p, std::uint32_t mode) {
    if (auto set = file_ops().set_mode(p, mode); !set) return Checked::failure(switch_error_for(p, set.error()));
    return {};
}

std::string not_given_back(const path& p, IoError error) {
    return fill(bilingual("{} konnte nicht wieder schreibgeschützt werden: {}", "{} could not be made read-only again: {}"),
                {p.native(), io_error_text(error)});
}

// Each target folder's real path, resolved once however many targets lie in it; none when it
// cannot be resolved.
using RealFolders = std::unordered_map<std::string, std::optional<path>>;

// The folders a plan writes in, and the folder target it moves; the target's folder by its real
// path, as it may be reached through a link.
std::vector<path> written_folders(const ItemPlan& plan, RealFolders& real_folders) {
    const path parent = parent_of(plan.live);
    auto real = real_folders.find(parent.native());
    if (real == real_folders.end()) {
        auto resolved = file_ops().resolve_links(parent);
        real = real_folders.emplace(parent.native(), resolved ? std::optional(resolved.value()) : std::nullopt).first;
    }
    std::vector<path> folders;
    if (real->second) folders.push_back(*real->second);
    folders.push_back(managed_folder_of(plan.live));
    if (plan.kind == TargetKind::Folder) folders.push_back(plan.live);
    return folders;
}

Checked add_folder(const path& folder, std::vector<LentWrite>& lent) {
    auto info = file_ops().entry_info(folder);
    if (!info) return Checked::failure(switch_error_for(folder, info.error()));
    const EntryInfo& found = info.value();
    if (found.type != EntryType::Folder || found.owner != effective_user_id() || (found.mode & owner_write) != 0)
        return {};
    if (std::ranges::none_of(lent, [&](const LentWrite& l) { return same_folder(l, found); }))
        lent.push_back({folder, found.mode, found.device, found.inode});
    return {};
}

// Whether the plan copies a read-only folder into place.
Result<bool, SwitchError> copies_read_only_folder(const ItemPlan& plan) {
    if (plan.kind != TargetKind::Folder) return false;
    for (const PlannedStep& step : plan.steps) {
        if (step.kind != PlannedStep::Kind::Copy) continue;
        auto info = file_ops().resolved_info(step.from);
        if (!info) return Result<bool, SwitchError>::failure(switch_error_for(step.from, info.error()));
        return info.value().type == EntryType::Folder && (info.value().mode & owner_write) == 0;
    }
    return false;
}

// Where `folder` is once every step of the plans ran: a rename of it, or of a folder above it, moves it.
path where_placed(const path& folder, const std::vector<ItemPlan>& plans) {
    path now = folder;
    for (const ItemPlan& plan : plans) {
        for (const PlannedStep& step : plan.steps) {
            if (step.kind != PlannedStep::Kind::Rename) continue;
            const auto [rest_of_from, rest] = std::mismatch(step.from.begin(), step.from.end(), now.begin(), now.end());
            if (rest_of_from != step.from.end()) continue;
            path moved = step.to;
            for (auto part = rest; part != now.end(); ++part) moved /= *part;
            now = std::move(moved);
        }
    }
    return now;
}

// Where a lent folder may be now. A placed switch ran every step, so it can only be where they moved
// it; a switch undone halfway may have left it at any of the places its steps name.
std::vector<path> places_of(const LentWrite& lent, const std::vector<ItemPlan>& plans, bool placed) {
    if (placed) return {where_placed(lent.folder, plans)};
    std::vector<path> places{lent.folder};
    for (const ItemPlan& plan : plans) {
        for (const PlannedStep& step : plan.steps) places.insert(places.end(), {step.from, step.to});
    }
    return places;
}

void give_back_folder(const LentWrite& lent, const std::vector<ItemPlan>& plans, bool placed,
                      std::vector<std::string>& failures) {
    const std::vector<path> places = places_of(lent, plans, placed);
    std::optional<IoError> looking_failed;
    for (const path& place : places) {
        auto info = file_ops().entry_info(place);
        if (!info) looking_failed = info.error();
        if (!info || !same_folder(lent, info.value())) continue;
        if (auto set = file_ops().set_mode(place, lent.mode); !set) failures.push_back(not_given_back(place, set.error()));
        return;
    }
    // Not found: gone, unless one of the places could not be looked at.
    if (looking_failed) failures.push_back(not_given_back(lent.folder, *looking_failed));
}

}  // namespace

Result<WriteLoans, SwitchError> write_loans(const std::vector<ItemPlan>& plans) {
    WriteLoans loans;
    RealFolders real_folders;
    std::unordered_set<std::string> looked_at;  // a folder that many targets share is looked at once
    for (const ItemPlan& plan : plans) {
        for (const path& folder : written_folders(plan, real_folders)) {
            if (!looked_at.insert(folder.native()).second) continue;
            if (auto added = add_folder(folder, loans.folders); !added)
                return Result<WriteLoans, SwitchError>::failure(added.error());
        }
        auto read_only = copies_read_only_folder(plan);
        if (!read_only) return Result<WriteLoans, SwitchError>::failure(read_only.error());
        if (read_only.value()) loans.copies.push_back(plan.live);
    }
    return loans;
}

Status<SwitchError> lend_write(const WriteLoans& loans) {
    for (const LentWrite& folder : loans.folders) {
        if (auto set = set_mode(folder.folder, folder.mode | owner_write); !set) return set;
    }
    return {};
}

Status<SwitchError> lend_write_to_copy(const ItemPlan& plan, const path& copy, const WriteLoans& loans) {
    if (std::ranges::find(loans.copies, plan.live) == loans.copies.end()) return {};
    auto info = file_ops().entry_info(copy);
    if (!info) return Checked::failure(switch_error_for(copy, info.error()));
    return set_mode(copy, info.value().mode | owner_write);
}

std::vector<std::string> give_back_write(const WriteLoans& loans, const std::vector<ItemPlan>& plans, bool placed) {
    std::vector<std::string> failures;
    for (const LentWrite& folder : loans.folders) give_back_folder(folder, plans, placed, failures);
    if (!placed) return failures;
    for (const path& copy : loans.copies) {
        auto info = file_ops().entry_info(copy);
        if (!info) failures.push_back(not_given_back(copy, info.error()));
        if (!info || info.value().type != EntryType::Folder) continue;
        if (auto set = file_ops().set_mode(copy, info.value().mode & ~owner_write); !set)
            failures.push_back(not_given_back(copy, set.error()));
    }
    return failures;
}

}  // namespace quendrel
