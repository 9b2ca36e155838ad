#pragma once
// Where a switch cut short may have left an original that no later switch finds: a helper of a switch
// under way beside a target that has neither a backup nor a marker (the switch was the first of the
// target). The previous backup moved aside with no backup in its place holds one. A staged copy or a
// set version moved aside holds one where the switch had put its copy in place, which nothing but its
// journal tells: so each of them is taken for one unless it shows itself a copy: the very content of
// one of the target's set versions as they read now, and born after the live entry, as a copy staged
// for it is (a set made as a copy of the original holds what the original holds, and the original is
// older than the live copy swapped in for it). A superseded marker is an empty file.
// A journal that cannot be carried out is set aside only where none may hold an original: later
// switches then take the files as they are (an original live, a set version found live), and the
// Default set gives every original back.
//
// What the live entry holds now tells nothing of this: the user's program may have rewritten it since,
// and the sets may have changed.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/ui_language.h"
#include "model/records.h"
#include "platform/core_context.h"

namespace quendrel {

// A target whose helpers are looked at: where it is, the program it belongs to, and the set versions
// that program puts there (none: no helper of it can show itself a copy).
struct LookedAtTarget {
    std::filesystem::path live;
    Id program = 0;
    std::vector<std::filesystem::path> versions;
};

// One helper found, and the target it lies beside.
struct LeftHelper {
    std::filesystem::path path;
    const LookedAtTarget* target = nullptr;
    bool marker = false;  // a superseded marker: it goes where it is an empty file
};

struct LeftHelpers {
    std::vector<LeftHelper> stranded;      // hold an original unless the user finds otherwise
    std::vector<LeftHelper> maybe_copies;  // hold an original unless they show themselves copies
    // A switch's helpers beside a target whose original is kept: the next switch of the target keeps
    // them under names of their own, so they are only named, not judged.
    std::vector<std::filesystem::path> beside_kept;
    // The targets whose managed folders could not be looked in now (their folder not there, a read
    // failing), each with the line that says why: what they hold cannot be told yet.
    std::vector<std::pair<const LookedAtTarget*, std::string>> unreached;

    bool empty() const { return stranded.empty() && maybe_copies.empty() && unreached.empty(); }
    // The programs of the targets beside which anything was found, each once, in order.
    std::vector<Id> programs() const;
};

// Why a target's folder cannot be looked in: it is not there (or something else is at its name).
std::string folder_not_there_text(UiLanguage language, const std::filesystem::path& folder);

// The targets of config.json's programs, with `only_program` of that program's; with `versions`, each
// with its set versions.
std::vector<LookedAtTarget> targets_of(const CoreContext& core, const std::vector<Program>& programs,
                                       std::optional<Id> only_program, bool versions);

// Looks at the helpers beside `targets` where the paths lead, changing nothing. The answer points into
// `targets`.
LeftHelpers helpers_left(const CoreContext& core, const std::vector<LookedAtTarget>& targets);

// What remove_copies came to: the copies removed (superseded markers not named), the helpers that
// did not show themselves copies, which stay; what could not be done (a folder locked by another
// switch until `deadline`, a failing read), told.
struct RemovedCopies {
    std::vector<std::filesystem::path> removed;
    std::vector<LeftHelper> kept;
    std::vector<std::string> failures;
};

// Removes each helper that shows itself a copy, judged and removed in its managed folder reached and
// locked as a switch reaches and locks it, waiting for other switches there until `deadline` at most;
// it goes only while it is still the entry that was judged. Where one could not be judged, none goes.
RemovedCopies remove_copies(const CoreContext& core, const std::vector<LeftHelper>& copies,
                            std::chrono::steady_clock::time_point deadline);

}  // namespace quendrel
