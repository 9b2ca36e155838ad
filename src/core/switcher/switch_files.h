#pragma once
// The switch engine: puts the wanted version of each target in place, keeping a backup of the user's
// original beside it, all or nothing.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "base/result.h"
#include "base/ui_language.h"
#include "platform/source_reader.h"
#include "switcher/fingerprint_cache.h"
#include "switcher/fingerprint_records.h"
#include "switcher/live_candidates.h"
#include "switcher/switch_journal_file.h"
#include "switcher/switch_records.h"

namespace quendrel {

// How the outcome reaches state.json, in two steps around the flush that makes the placing durable.
struct RecordOutcome {
    // Writes state.json's new text, with what the placed journal says, beside it (PendingDataFile): the
    // engine flushes the file systems in `flushed_later` before it commits it.
    std::function<IoResult<PendingDataFile>(const SwitchJournal& placed, const std::set<std::uint64_t>& flushed_later)>
        write_state;
    // Runs once the new state.json was committed, or could not be (`saved`); answers whether
    // state.json now holds the outcome.
    std::function<bool(const SwitchJournal& placed, SwitchOutcome&, const IoStatus& saved)> recorded;
};

// The engine under switch_and_record (switch_session.h), which every caller goes through. Switches the
// items whose sources differ (or that are to be reapplied). Checks everything first and writes the
// journal before the first change; a failure after it undoes every change, newest first. Once every
// item is in place and every folder it lent write permission to has its mode back, the journal is
// marked placed and `record` runs; only when it worked does the
// outcome carry the clearing of the helpers and the journal (its `clean_up`, holding the folders and
// their locks), else the next start does that. `before_placing`, when given, runs between staging and
// placing.
// `candidates` say what a live entry taken for the original may be instead (live_candidates.h).
// `others` are the targets of the other programs, which the items must neither be nor hold nor lie in.
// Every target's folder is reached once, by a walk that follows only links no other user can have put
// there, and locked, waiting at most `lock_wait` for another switch there; every later step acts
// relative to the folders so held. Sources are read through
// `sources`, or with this process's own rights when none is given. A set version that `records` vouch
// for is copied unread; what the checks learn of the targets goes to `records` too.
Result<SwitchOutcome, SwitchError> switch_files(const CoreContext& core, std::vector<SwitchItem> items,
                                                const LiveCandidates& candidates,
                                                const std::vector<OtherTarget>& others, const StateChange& change,
                                                const RecordOutcome& record, std::chrono::milliseconds lock_wait,
                                                const BeforePlacing& before_placing = {},
                                                SourceReader* sources = nullptr, FingerprintCache* records = nullptr);

}  // namespace quendrel
