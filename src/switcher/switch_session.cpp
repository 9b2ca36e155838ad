/*
 * Opens a switch session and runs one switch under it. Opening first claims an in-process flag and
 * then a file lock in the data folder. With both held, it removes stale temporary files and
 * recovers any interrupted switch. The resulting session owns the lock and carries the recovered
 * items. switch_and_record needs such a session: it refuses forbidden switches, places files, then
 * saves state.json and, outside an elevated run, the copy records. Every failure after the flag is
 * claimed clears it again, and the destructor clears it once the lock is released.
 */
#include "switcher/switch_session.h"

#include <utility>

#include "base/ui_language.h"
#include "base/text_format.h"
#include "model/config_file.h"
#include "model/record_checks.h"
#include "model/safe_write.h"
#include "model/state_file.h"
#include "paths/io_error.h"
#include "paths/stored_path.h"
#include "switcher/switch_error.h"
#include "platform/termination.h"
#include "switcher/file_tree.h"
#include "switcher/fingerprint_records.h"
#include "switcher/live_candidates.h"
#include "switcher/pending_clean_up.h"
#include "switcher/recorded_copies.h"
#include "switcher/recovery.h"
#include "switcher/state_change.h"
#include "switcher/switch_files.h"
#include "switcher/switch_journal_file.h"

namespace quendrel {
namespace {

using Opened = Result<SwitchSession>;

// The data folder is made first because the lock file lives in it. lock_file answers in three
// ways: an I/O error, an empty value when the lock stayed taken past `wait` (reported as busy), or
// the lock itself.
Result<FileLock> take_lock(UiLanguage language, const std::filesystem::path& data_folder,
                           std::chrono::milliseconds wait) {
    const std::filesystem::path file = data_folder / switch_lock_file_name;
    const auto failed = [&file, language](IoError error) {
        return Result<FileLock>::failure(
            fill(bilingual(language, "Die Wechselsperre {} konnte nicht gesetzt werden: {}",
                           "Could not take the switch lock {}: {}"),
                 {file.native(), io_error_text(language, error)}));
    };
    if (auto made = make_folders(data_folder); !made) return failed(made.error());
    auto locked = lock_file(file, wait);
    if (!locked) return failed(locked.error());
    if (!locked.value()) return Result<FileLock>::failure(switch_busy_text(language));
    return std::move(*locked.value());
}

// Collects the expanded path of every target of every program except the switched one, each with
// its program's name, for switch_files.
std::vector<OtherTarget> other_targets(const std::vector<Program>& programs, Id switched) {
    std::vector<OtherTarget> others;
    for (const Program& program : programs) {
        if (program.id == switched) continue;
        for (const Target& target : program.targets) others.push_back({expand_path(target.path), program.name});
    }
    return others;
}

}  // namespace

SwitchSession::SwitchSession(const CoreContext& core, FileLock lock, std::vector<std::string> recovered,
                             SourceReader* sources)
    : core_(&core), lock_(std::move(lock)), recovered_(std::move(recovered)), sources_(sources) {}

SwitchSession::SwitchSession(SwitchSession&& other) noexcept
    : core_(other.core_), lock_(std::move(other.lock_)), recovered_(std::move(other.recovered_)), sources_(other.sources_) {}

// Acts only while this object's lock reports held. The file lock is released before the flag
// clears, so a new open in this process never sees the flag free while the file is still locked.
SwitchSession::~SwitchSession() {
    if (!lock_.held()) return;
    lock_.release();
    core_->switch_session_open.store(false);
}

bool SwitchSession::held_in_this_process(const CoreContext& core) { return core.switch_session_open.load(); }

Opened SwitchSession::open(const CoreContext& core, std::chrono::milliseconds wait, std::optional<ElevatedScope> elevated) {
    // exchange returns the previous value: true means a session is already open in this process,
    // and the flag is left as that session set it.
    if (core.switch_session_open.exchange(true)) return Opened::failure(switch_busy_text(core.language()));
    auto lock = take_lock(core.language(), core.data_folder, wait);
    if (!lock) {
        // No session will own the flag, so it is cleared here or every later open would report
        // busy.
        core.switch_session_open.store(false);
        return Opened::failure(lock.error());
    }
    // The deferral lives only inside this lambda, so stale-file removal and recovery finish before
    // a termination request takes effect.
    auto recovered = [&] {
        TerminationDeferral until_settled;
        remove_stale_temporary_files(core.data_folder, {config_file_name, state_file_name, journal_file_name,
                                                        placed_journal_file_name, fingerprint_records_file_name});
        // An elevated run recovers with its program; otherwise recovery gets nullopt.
        return recover_interrupted_switch(core, elevated ? std::optional(elevated->program) : std::nullopt);
    }();
    if (!recovered) {
        core.switch_session_open.store(false);
        return Opened::failure(recovered.error());
    }
    // sources is non-null only in an elevated run, which is how `record` below tells the two runs
    // apart.
    return SwitchSession(core, std::move(lock.value()), std::move(recovered.value()), elevated ? elevated->sources : nullptr);
}

Result<SwitchOutcome, SwitchError> switch_and_record(const SwitchSession& session, std::vector<SwitchItem> items,
                                                     const std::vector<Program>& programs, const StateChange& change,
                                                     State& state, const BeforePlacing& before_placing) {
    const std::filesystem::path& data_folder = session.core().data_folder;
    // A refused switch returns here, before the deferral starts and before any file is touched.
    if (auto refused =
            switch_refusal(session.core().language(), config_file_path(data_folder), programs, change.program))
        return Result<SwitchOutcome, SwitchError>::failure({std::move(*refused), false});
    // Covers placing files and recording them, up to the return.
    TerminationDeferral until_recorded;
    const auto candidates = with_live_candidates(std::move(items), programs, change.program, state);
    // The copies' records only after state.json, which they serve; an elevated run leaves the cache alone.
    const auto record = [&state, &session, &programs, &data_folder](const SwitchJournal& placed, SwitchOutcome& outcome) {
        // Returns whether state.json was saved. On failure the error goes into the outcome and the
        // copy records are not written.
        record_switch(state, placed);
        const auto saved = save_state(data_folder, state);
        if (!saved) outcome.state_save_error = saved.error();
        if (saved && session.sources() == nullptr) save_copy_records(data_folder, placed.items, programs);
        return saved.ok();
    };
    auto outcome =
        switch_files(data_folder, session.core().language(), candidates, other_targets(programs, change.program),
                     change, record, before_placing, session.sources());
    // The process ends as soon as this returns: nothing is left for a next start to finish.
    if (outcome && outcome.value().clean_up && termination_request_held()) {
        // Reset so the returned outcome carries no clean-up left to run.
        outcome.value().clean_up->run();
        outcome.value().clean_up.reset();
    }
    return outcome;
}

}  // namespace quendrel
