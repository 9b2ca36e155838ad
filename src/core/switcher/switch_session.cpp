/*
 * Opens switch sessions and carries out a switch under them. open takes the data folder's lock,
 * then, with the process's ending held off, removes what killed runs left and settles interrupted
 * switches. For the user's own run it also settles interrupted copy-backs, and only then builds
 * the session around the lock. switch_and_record runs the refusals, then hands switch_files a pair
 * of callbacks. The first writes the pending state; the second puts that state into the caller's
 * state and saves the copies' records. The fingerprint cache is made on first use and dropped
 * after every switch.
 */
#include "switcher/switch_session.h"

#include <set>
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
#include "platform/private_places.h"
#include "platform/termination.h"
#include "switcher/copy_back_leftovers.h"
#include "switcher/copy_back_record.h"
#include "switcher/elevated_journal.h"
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

Result<FileLock> take_lock(const CoreContext& core, std::chrono::milliseconds wait) {
    const std::filesystem::path file = core.data_folder / switch_lock_file_name;
    const UiLanguage language = core.language();
    const auto failed = [&file, &core, language](IoError error) {
        if (is_access_denied(error))
            return Result<FileLock>::failure(data_folder_not_writable_text(language, core.data_folder, file));
        return Result<FileLock>::failure(
            fill(bilingual(language, "Die Wechselsperre {} konnte nicht gesetzt werden: {}",
                           "Could not take the switch lock {}: {}"),
                 {file.native(), io_error_text(language, error)}));
    };
    // The lock file lives in the data folder, so the folder is made before the lock is tried.
    if (auto made = make_data_folder(core.files, core.data_folder); !made) return failed(made.error());
    auto locked = lock_file(file, wait, core.files.created_entry_owner());
    if (!locked) return failed(locked.error());
    // No error but no lock means the wait ran out with the lock still held elsewhere; this is
    // reported as a busy switch.
    if (!locked.value()) return Result<FileLock>::failure(switch_busy_text(language));
    return std::move(*locked.value());
}

// Collects every target of every program except the switched one, expanded for this user, so that
// switch_files can keep the switch off them.
std::vector<OtherTarget> other_targets(const UserFolders& user, const std::vector<Program>& programs, Id switched) {
    std::vector<OtherTarget> others;
    for (const Program& program : programs) {
        if (program.id == switched) continue;
        for (const Target& target : program.targets) others.push_back({expand_path(user, target.path), program.name});
    }
    return others;
}

}  // namespace

SwitchSession::SwitchSession(const CoreContext& core, FileLock lock, std::chrono::milliseconds lock_wait,
                             Recovery recovered, std::optional<ElevatedScope> elevated)
    : core_(&core),
      lock_(std::move(lock)),
      lock_wait_(lock_wait),
      recovered_(std::move(recovered.settled)),
      waiting_(std::move(recovered.waiting)),
      sources_(elevated ? elevated->sources : nullptr),
      elevated_program_(elevated ? std::optional(elevated->program) : std::nullopt) {}

SwitchSession::SwitchSession(SwitchSession&& other) noexcept
    : core_(other.core_),
      lock_(std::move(other.lock_)),
      lock_wait_(other.lock_wait_),
      recovered_(std::move(other.recovered_)),
      waiting_(std::move(other.waiting_)),
      sources_(other.sources_),
      elevated_program_(other.elevated_program_),
      fingerprints_(std::move(other.fingerprints_)) {}

SwitchSession::~SwitchSession() {
    // The lock is released only while it is held.
    if (lock_.held()) lock_.release();
}

const std::string* SwitchSession::waiting_reason(Id program) const {
    // Takes the first waiting journal whose program matches; a program with none gets nullptr.
    const auto found = std::ranges::find(waiting_, program, &WaitingJournal::program);
    return found == waiting_.end() ? nullptr : &found->reason;
}

std::shared_ptr<FingerprintCache> SwitchSession::fingerprints() const {
    // mutable lets const callers create the cache on demand; after forget_fingerprints the next
    // call reads the records anew.
    if (!fingerprints_) fingerprints_ = std::make_shared<FingerprintCache>(*core_);
    return fingerprints_;
}

Opened SwitchSession::open(const CoreContext& core, std::chrono::milliseconds wait, std::optional<ElevatedScope> elevated) {
    // The deadline is fixed before the lock is taken, so recovery gets only what the lock left of
    // the wait: with 30 s, a lock taken after 10 s leaves recovery 20 s.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto lock = take_lock(core, wait);
    if (!lock) return Opened::failure(lock.error());
    auto recovered = [&]() -> Result<Recovery> {
        // Ending the process waits until the clearing and recovery below are done, so neither is
        // cut off partway.
        TerminationDeferral until_settled(core.termination);
        if (elevated) {
            // An elevated run stops here while a journal of its program lies in the user's data
            // folder.
            if (auto refused = refuse_journal_of_the_user(core, elevated->program); !refused)
                return Result<Recovery>::failure(refused.error());
        }
        remove_stale_temporary_files(core.files, core.data_folder, {config_file_name, state_file_name, journal_file_name,
                                                        placed_journal_file_name, fingerprint_records_file_name,
                                                        copy_back_record_file_name});
        clear_left_private_places(core.data_folder);
        // When journals are kept apart from the data folder, leftover journal temporaries are
        // cleared there as well.
        if (core.journals() != core.data_folder)
            remove_stale_temporary_files(core.files, core.journals(), {journal_file_name, placed_journal_file_name});
        // An elevated run passes its program, so recovery carries out only that program's journal.
        auto switch_settled = recover_interrupted_switches(core, deadline,
                                                           elevated ? std::optional(elevated->program) : std::nullopt);
        // A copy-back is the user's own: an elevated run leaves what it left to the user's next run.
        if (switch_settled && !elevated) {
            // Copy-back notes follow the switch notes, and are gathered only when switch recovery
            // succeeded.
            const auto copy_back_settled = settle_interrupted_copy_back(core);
            std::vector<std::string>& settled = switch_settled.value().settled;
            settled.insert(settled.end(), copy_back_settled.begin(), copy_back_settled.end());
        }
        return switch_settled;
    }();
    // A failed recovery opens no session.
    if (!recovered) return Opened::failure(recovered.error());
    return SwitchSession(core, std::move(lock.value()), wait, std::move(recovered.value()), elevated);
}

namespace {

// An elevated session keeps its journal where only the switches of its own program go, and the
// user's own sessions leave a program alone whose switch with administrator rights was cut short, or
// whose journal waits to be settled.
Status<SwitchError> refuse_other_side(const SwitchSession& session, const StateChange& change) {
    // The waiting journal is checked first, so its reason wins over the checks that follow. A
    // user's session is then checked for a cut-short elevated switch of this program. An elevated
    // session passes only for the program it was started for.
    const CoreContext& core = session.core();
    if (const std::string* reason = session.waiting_reason(change.program))
        return Status<SwitchError>::failure({*reason, false});
    if (!session.elevated_program()) return refuse_while_elevated_switch_is_left(core, change.program, change.program_name);
    if (*session.elevated_program() == change.program) return {};
    return Status<SwitchError>::failure(
        {bilingual(core.language(),
                   "Ein Lauf mit Administratorrechten wechselt nur das Programm, für das er gestartet wurde.",
                   "A run with administrator rights switches only the program it was started for."),
         false});
}

}  // namespace

Result<SwitchOutcome, SwitchError> switch_and_record(const SwitchSession& session, std::vector<SwitchItem> items,
                                                     const std::vector<Program>& programs, const StateChange& change,
                                                     State& state, const BeforePlacing& before_placing) {
    const CoreContext& core = session.core();
    // The configuration's refusal comes before the session's own checks.
    if (auto refused = switch_refusal(core.language(), config_file_path(core.data_folder), programs, change.program))
        return Result<SwitchOutcome, SwitchError>::failure({std::move(*refused), false});
    if (auto refused = refuse_other_side(session, change); !refused)
        return Result<SwitchOutcome, SwitchError>::failure(refused.error());
    // Ending the process is held off until the switch is recorded and this function returns.
    TerminationDeferral until_recorded(core.termination);
    const LiveCandidates candidates(programs, change.program, state, core.folders);
    // An elevated run trusts no record and leaves the cache alone.
    const auto records = session.sources() == nullptr ? session.fingerprints() : nullptr;
    // The state with the switch recorded; it is the state in memory once the switch is complete, even
    // when state.json could not take it (the next save writes it).
    State next;
    // The first callback records the switch in a copy of the state and writes it, leaving the
    // caller's state untouched. The second callback moves that copy into the caller's state
    // whether or not the save worked, and saves the copies' records only after a successful save
    // with the cache in use. It answers whether the save worked.
    const RecordOutcome record{
        [&](const SwitchJournal& placed, const std::set<std::uint64_t>& flushed_later) {
            next = state;
            record_switch(next, placed);
            return write_pending_state(core.files, core.data_folder, next, flushed_later);
        },
        // The copies' records only after state.json, which they serve.
        [&](const SwitchJournal& placed, SwitchOutcome& outcome, const IoStatus& saved) {
            state = std::move(next);
            if (!saved) outcome.state_save_error = saved.error();
            if (saved && records) save_copy_records(*records, placed.items, programs);
            return saved.ok();
        }};
    auto outcome = switch_files(core, std::move(items), candidates, other_targets(core.folders, programs, change.program), change, record,
                                session.lock_wait(), before_placing, session.sources(), records.get());
    // The cache is dropped even when the switch failed, since a switch may have written the
    // records back.
    session.forget_fingerprints();
    // The process ends as soon as this returns: nothing is left for a next start to finish.
    if (outcome && outcome.value().clean_up && core.termination.request_held()) {
        outcome.value().clean_up->run();
        outcome.value().clean_up.reset();
    }
    return outcome;
}

}  // namespace quendrel
