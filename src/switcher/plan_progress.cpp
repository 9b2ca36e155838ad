#include "switcher/plan_progress.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/source_reader.h"
#include "switcher/fingerprint.h"
#include "switcher/tree_compare.h"

namespace quendrel {
namespace {

using Kind = PlannedStep::Kind;
using Entry = StepEntry::Kind;

// Which of the plan's entries exist after each number of steps, from the first step's point of view:
// an entry a step creates did not exist before it, an entry a step renames did, and the two a swap
// takes both did and still do. Each entry is a path of its own: a plan's entries of different kinds
// or numbers never spell the same path (ItemPlan::named).
using Presence = std::vector<std::pair<StepEntry, bool>>;

bool& presence_of(Presence& presence, StepEntry entry, bool initially) {
    for (auto& [known, present] : presence) {
        if (known == entry) return present;
    }
    return presence.emplace_back(entry, initially).second;
}

std::vector<Presence> expected_presence(const ItemPlan& plan) {
    Presence present;
    for (const PlannedStep& s : plan.steps) {
        if (s.kind == Kind::Rename || s.kind == Kind::Exchange) presence_of(present, s.from, true);
        presence_of(present, s.to, s.kind == Kind::Exchange);
    }
    std::vector<Presence> after{present};
    for (const PlannedStep& s : plan.steps) {
        if (s.kind != Kind::Exchange) {
            if (s.kind == Kind::Rename) presence_of(present, s.from, true) = false;
            presence_of(present, s.to, false) = true;
        }
        after.push_back(present);
    }
    return after;
}

bool exists(const TargetFolders& folders, const std::string& path, bool& present) {
    auto info = folders.entry_info(path);
    if (!info) return false;
    present = info.value().type != EntryType::Missing;
    return true;
}

std::size_t first_exchange(const ItemPlan& plan) {
    const auto found = std::ranges::find(plan.steps, Kind::Exchange, &PlannedStep::kind);
    return static_cast<std::size_t>(found - plan.steps.begin());
}

// Whether the entry at `path` is the plan's staged copy itself.
bool is_the_copy(const ItemPlan& plan, const std::string& path, const TargetFolders& folders) {
    auto info = folders.entry_info(path);
    return info && info.value().type != EntryType::Missing && identity(info.value()) == plan.staged_identity;
}

// Whether the staged copy is where the plan has it after `done` steps. A journal that does not name
// the copy was written before anything was swapped into place.
bool copy_fits(const ItemPlan& plan, std::size_t done, const TargetFolders& folders) {
    if (!copy_identified(plan)) return done <= first_exchange(plan);
    const auto at = copy_after(plan, done);
    return !at || is_the_copy(plan, plan.path(*at), folders);
}

}  // namespace

std::optional<StepEntry> copy_after(const ItemPlan& plan, std::size_t done) {
    std::optional<StepEntry> at;
    for (std::size_t i = 0; i < done && i < plan.steps.size(); ++i) {
        const PlannedStep& s = plan.steps[i];
        switch (s.kind) {
        case Kind::Copy: at = s.to; break;
        case Kind::Marker: break;
        case Kind::Rename:
            if (at == s.from) at = s.to;
            break;
        case Kind::Exchange:
            if (at == s.from) {
                at = s.to;
            } else if (at == s.to) {
                at = s.from;
            }
            break;
        }
    }
    return at;
}

std::size_t placing_step(const ItemPlan& plan) {
    for (std::size_t i = 0; i < plan.steps.size(); ++i) {
        const PlannedStep& s = plan.steps[i];
        if (s.to.kind == Entry::Live && (s.kind == Kind::Exchange || s.from.kind == Entry::Staged)) return i;
    }
    return plan.steps.size();
}

bool copy_identified(const ItemPlan& plan) { return plan.staged_identity.second != 0; }

std::optional<std::size_t> steps_done(const ItemPlan& plan, const TargetFolders& folders) {
    const auto expected = expected_presence(plan);
    const EntryPaths paths(plan);
    Presence actual;
    for (const auto& [entry, ignored] : expected.front()) {
        bool present = false;
        if (!exists(folders, paths(entry), present)) return std::nullopt;
        actual.emplace_back(entry, present);
    }
    std::optional<std::size_t> done;
    for (std::size_t count = 0; count < expected.size(); ++count) {
        if (expected[count] != actual || !copy_fits(plan, count, folders)) continue;
        if (done) return std::nullopt;  // two points of the plan look alike: no way to tell
        done = count;
    }
    return done;
}

bool placed_as_planned(const ItemPlan& plan, const TargetFolders& folders) {
    const auto superseded = superseded_helpers(plan);
    const EntryPaths paths(plan);
    const Presence after_every_step = expected_presence(plan).back();
    for (const auto& [entry, present] : after_every_step) {
        if (entry.kind == Entry::Live || std::ranges::find(superseded, entry) != superseded.end()) continue;
        bool there = false;
        if (!exists(folders, paths(entry), there) || there != present) return false;
    }
    const auto copy = copy_after(plan, plan.steps.size());
    if (!copy || copy->kind != Entry::Live) return true;  // nothing was put live
    const std::string live = plan.live.text();
    if (copy_identified(plan) && is_the_copy(plan, live, folders)) return true;
    auto where = folders.locate(live);
    return where && holds_copy(plan, where.value(), folders);
}

bool holds_copy(const ItemPlan& plan, const InFolder& entry, const TargetFolders& folders) {
    const auto copy = std::ranges::find(plan.steps, Kind::Copy, &PlannedStep::kind);
    if (copy == plan.steps.end()) return false;
    FolderOps& ops = folders.ops();
    auto walk = walk_entry(ops, *entry.folder, entry.name);
    if (copy->from.kind != Entry::Backup) return plan.fingerprint && content_hash(ops, *walk) == *plan.fingerprint;
    auto backup = folders.locate(plan.path(copy->from));
    if (!backup) return false;
    auto walk_backup = walk_entry(ops, *backup.value().folder, backup.value().name);
    return same_content(ops, *walk, *walk_backup);
}

}  // namespace quendrel
