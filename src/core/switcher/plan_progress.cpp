/*
 * Tells how far a plan got by comparing which of its entries exist on disk with the presence
 * expected after each number of steps, then uses where the staged copy sits to tell apart the
 * points a swap leaves looking alike. expected_presence builds that table on each call. steps_done
 * and placed_as_planned look every entry up through plan_entry_exists, and check the copy either
 * by identity (is_the_copy) or by content (holds_copy over compared_content). An entry that cannot
 * be looked at gives an error, never a guess, and one outside the held folders gives no answer.
 */
#include "switcher/plan_progress.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/source_reader.h"
#include "base/text_format.h"
#include "base/ui_language.h"
#include "paths/io_error.h"
#include "switcher/hash_stream.h"
#include "switcher/switch_error.h"
#include "switcher/tree_compare.h"
#include "switcher/tree_stream.h"

namespace quendrel {
namespace {

using Kind = PlannedStep::Kind;
using Entry = StepEntry::Kind;

// Which of the plan's entries exist after each number of steps, from the first step's point of view:
// an entry a step creates did not exist before it, an entry a step renames did, and the two a swap
// takes both did and still do. Each entry is a path of its own: a plan's entries of different kinds
// or numbers never spell the same path (ItemPlan::named).
using Presence = std::vector<std::pair<StepEntry, bool>>;

// Returns a reference so callers can set the flag in place; an entry met for the first time is
// added with `initially`, so the first step naming it decides its starting state.
bool& presence_of(Presence& presence, StepEntry entry, bool initially) {
    for (auto& [known, present] : presence) {
        if (known == entry) return present;
    }
    return presence.emplace_back(entry, initially).second;
}

// First pass: the starting state. A rename's or swap's source existed, a swap's target existed,
// and a created entry did not; a Copy's source is never added. Example: Copy Version→Staged,
// Exchange Staged↔Live, Rename Staged→Old starts as {Staged:no, Live:yes, Old:no}. The snapshots
// are then [n,y,n], [y,y,n], [y,y,n], [n,y,y].
std::vector<Presence> expected_presence(const ItemPlan& plan) {
    Presence present;
    for (const PlannedStep& s : plan.steps) {
        if (s.kind == Kind::Rename || s.kind == Kind::Exchange) presence_of(present, s.from, true);
        presence_of(present, s.to, s.kind == Kind::Exchange);
    }
    std::vector<Presence> after{present};
    for (const PlannedStep& s : plan.steps) {
        // A swap moves nothing in or out but still adds a snapshot, so index k always means k
        // steps done.
        if (s.kind != Kind::Exchange) {
            if (s.kind == Kind::Rename) presence_of(present, s.from, true) = false;
            presence_of(present, s.to, false) = true;
        }
        after.push_back(present);
    }
    return after;
}

template <typename T>
using Checked = Result<T, SwitchError>;

// Whether an entry of a plan is there; nothing for one outside the held folders. An error when it
// could not be looked at: that tells nothing about the plan.
Checked<std::optional<bool>> plan_entry_exists(const TargetFolders& folders, const std::string& p) {
    auto info = folders.entry_info(p);
    if (info) return std::optional<bool>(info.value().type != EntryType::Missing);
    // A missing name, or one too long to exist, counts as absent rather than as a failure.
    if (names_nothing(info.error())) return std::optional<bool>(false);
    // EXDEV from locate means the path is outside the held folders: no answer, which steps_done
    // turns into "no point fits".
    if (auto where = folders.locate(p); !where && where.error().code == EXDEV) return std::optional<bool>();
    return Checked<std::optional<bool>>::failure(switch_error_for(folders.language(), p, info.error()));
}

// Gives steps.size() when the plan has no swap.
std::size_t first_exchange(const ItemPlan& plan) {
    const auto found = std::ranges::find(plan.steps, Kind::Exchange, &PlannedStep::kind);
    return static_cast<std::size_t>(found - plan.steps.begin());
}

// Whether the entry at `path` is the plan's staged copy itself.
Checked<bool> is_the_copy(const ItemPlan& plan, const std::string& path, const TargetFolders& folders) {
    const auto failed = [&](IoError error) { return Checked<bool>::failure(switch_error_for(folders.language(), path, error)); };
    auto where = folders.locate(path);
    // Nothing at the path means it is not the copy; any other lookup failure is an error.
    if (!where) return where.error().code == ENOENT ? Checked<bool>(false) : failed(where.error());
    auto info = folders.ops().entry_info(*where.value().folder, where.value().name);
    if (!info) return failed(info.error());
    auto recorded = is_recorded_entry(folders.ops(), plan.staged_identity, info.value(), *where.value().folder);
    if (!recorded) return failed(recorded.error());
    return recorded.value();
}

// Whether the staged copy is where the plan has it after `done` steps. A journal that does not name
// the copy was written before anything was swapped into place.
Checked<bool> copy_fits(const ItemPlan& plan, std::size_t done, const TargetFolders& folders) {
    // With no recorded identity, only points up to the first swap fit. With the swap at index 1,
    // done 0 and 1 pass, while 2 and 3 fail.
    if (!copy_identified(plan)) return done <= first_exchange(plan);
    const auto at = copy_after(plan, done);
    // Before the Copy step there is no copy to check.
    if (!at) return true;
    return is_the_copy(plan, plan.path(*at), folders);
}

}  // namespace

// Follows the copy from its Copy step through later renames and swaps; a Marker never moves it. In
// the example plan, done=1 gives Staged, while done=2 and done=3 give Live, because the last
// rename moves the old live entry and not the copy.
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

// A rename counts only when it takes Staged to Live; any swap into Live counts.
std::size_t placing_step(const ItemPlan& plan) {
    for (std::size_t i = 0; i < plan.steps.size(); ++i) {
        const PlannedStep& s = plan.steps[i];
        if (s.to.kind == Entry::Live && (s.kind == Kind::Exchange || s.from.kind == Entry::Staged)) return i;
    }
    return plan.steps.size();
}

// An inode of 0 is what an unrecorded identity looks like.
bool copy_identified(const ItemPlan& plan) { return plan.staged_identity.inode != 0; }

Result<std::optional<std::size_t>, SwitchError> steps_done(const ItemPlan& plan, const TargetFolders& folders) {
    using Done = Checked<std::optional<std::size_t>>;
    const auto expected = expected_presence(plan);
    const EntryPaths paths(plan);
    Presence actual;
    // Every snapshot lists the same entries in the same order, so `actual` built in this order can
    // be compared to each snapshot as a whole.
    for (const auto& [entry, ignored] : expected.front()) {
        auto exists = plan_entry_exists(folders, paths(entry));
        if (!exists) return Done::failure(exists.error());
        if (!exists.value()) return Done(std::nullopt);
        actual.emplace_back(entry, *exists.value());
    }
    std::optional<std::size_t> done;
    for (std::size_t count = 0; count < expected.size(); ++count) {
        // The pair comparison depends on order, which the loop above keeps.
        if (expected[count] != actual) continue;
        auto fits = copy_fits(plan, count, folders);
        if (!fits) return Done::failure(fits.error());
        if (!fits.value()) continue;
        // Two distinct counts fit the disk, for example when the copy check cannot separate them,
        // so no count is trusted.
        if (done) return Done(std::nullopt);  // two points of the plan look alike: no way to tell
        done = count;
    }
    return done;
}

Result<bool, SwitchError> placed_as_planned(const ItemPlan& plan, const TargetFolders& folders) {
    const auto superseded = superseded_helpers(plan);
    const EntryPaths paths(plan);
    const Presence after_every_step = expected_presence(plan).back();
    for (const auto& [entry, present] : after_every_step) {
        // Live is checked below by identity or content, and superseded helpers may already be gone
        // after clean_up.
        if (entry.kind == Entry::Live || std::ranges::find(superseded, entry) != superseded.end()) continue;
        auto exists = plan_entry_exists(folders, paths(entry));
        if (!exists) return Checked<bool>::failure(exists.error());
        if (!exists.value() || *exists.value() != present) return false;
    }
    const auto copy = copy_after(plan, plan.steps.size());
    if (!copy || copy->kind != Entry::Live) return true;  // nothing was put live
    const std::string live = plan.live.text();
    // The identity check comes first; if the live entry is another file, its content is compared
    // instead.
    if (copy_identified(plan)) {
        auto itself = is_the_copy(plan, live, folders);
        if (!itself) return Checked<bool>::failure(itself.error());
        if (itself.value()) return true;
    }
    auto where = folders.locate(live);
    // A live path that cannot be located counts as not placed, not as an error.
    if (!where) return false;
    const auto holds = holds_copy(plan, where.value(), folders);
    if (!holds) return Checked<bool>::failure(unread_copy(folders.language(), live, holds.error()));
    return holds.value();
}

IoResult<bool> holds_copy(const ItemPlan& plan, const InFolder& entry, const TargetFolders& folders) {
    const auto copy = std::ranges::find(plan.steps, Kind::Copy, &PlannedStep::kind);
    // A plan with no Copy step put nothing in place to compare against.
    if (copy == plan.steps.end()) return false;
    FolderOps& ops = folders.ops();
    const auto held = compared_content(ops, entry);
    if (!held) return IoResult<bool>::failure(held.error());
    if (!held.value()) return false;
    // A copy of a set version matches only a recorded fingerprint; with none, the answer is false.
    if (copy->from.kind != Entry::Backup) return plan.fingerprint && *held.value() == *plan.fingerprint;
    auto backup = folders.locate(plan.path(copy->from));
    // A backup that is gone leaves nothing to compare with, so the answer is false.
    if (!backup) return false;
    const auto original = compared_content(ops, backup.value());
    if (!original) return IoResult<bool>::failure(original.error());
    return original.value() && *held.value() == *original.value();
}

IoResult<std::optional<Fingerprint>> compared_content(FolderOps& ops, const InFolder& entry) {
    using Compared = IoResult<std::optional<Fingerprint>>;
    auto walk = walk_entry(ops, *entry.folder, entry.name);
    auto first = first_entry(*walk);
    if (!first) return Compared::failure(first.error());
    HashStream hash;
    if (auto streamed = stream_entry(ops, *walk, first.value(), nullptr, &hash); !streamed) {
        // ENOTSUP marks an entry kind no stream takes, such as a device file: it holds no copy,
        // which is not an error.
        if (streamed.error().code == ENOTSUP) return std::optional<Fingerprint>();
        return Compared::failure(streamed.error());
    }
    return std::optional<Fingerprint>(hash.value());
}

bool names_nothing(IoError error) { return error.code == ENOENT || error.code == ENAMETOOLONG; }

SwitchError unread_copy(UiLanguage language, const std::string& live, IoError error) {
    return SwitchError{fill(bilingual(language,
                                      "{}: Die eingesetzte Kopie konnte nicht gelesen werden, um sie zu vergleichen: {}",
                                      "{}: the copy put in place could not be read to compare it: {}"),
                            {live, io_error_text(language, error)})};
}

}  // namespace quendrel
