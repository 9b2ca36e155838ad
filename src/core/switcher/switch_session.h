#pragma once
// One switch at a time per data folder. Whatever switches files or writes state.json holds a
// SwitchSession for the whole of it: loading (or re-reading) config.json and state.json, the edit
// check, the switch and the save. Opening one first settles what an interrupted switch left. A
// process opens its sessions at its switch desk (desk/switch_desk.h), which keeps a second one of the
// same process from waiting for the lock that the process holds itself.
//
// Files are switched through switch_and_record: it writes the journal, switches, records the outcome
// in the state and in state.json, and only then drops the journal.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "model/records.h"
#include "platform/core_context.h"
#include "platform/file_lock.h"
#include "platform/source_reader.h"
#include "switcher/fingerprint_cache.h"
#include "switcher/recovery.h"
#include "switcher/switch_records.h"

namespace quendrel {

// How long a switch waits for another one to end before it gives up.
inline constexpr std::chrono::seconds switch_lock_wait{30};

inline constexpr std::string_view switch_lock_file_name = "switch.lock";

// What sets an elevated run apart: it reads every source through `sources`, with the rights of the
// user who asked for it, switches only the program it was started for, and carries out only its own
// journal of that program, which it keeps where the context's journals are (elevated_journal.h).
struct ElevatedScope {
    SourceReader* sources = nullptr;
    Id program = 0;
};

class SwitchSession {
public:
    // Takes the data folder's switch lock, waiting at most `wait` ("Another switch is still
    // running." when that runs out), then removes what
    // killed runs left and finishes or undoes what interrupted switches left, within the same wait for
    // the locks of the folders they name; an elevated run carries out only a switch of its program,
    // and refuses while a journal of that program lies in the user's data folder. A program whose
    // journal cannot be settled now waits (waiting()): no switch of it begins over its journal, and the
    // other programs switch. Where nothing can be judged at all (recover_interrupted_switches), the
    // session is not opened. State read before this may be out of date. The session's switches wait at
    // most `wait` for the locks of their target folders.
    static Result<SwitchSession> open(const CoreContext& core, std::chrono::milliseconds wait = switch_lock_wait,
                                      std::optional<ElevatedScope> elevated = std::nullopt);

    SwitchSession(SwitchSession&& other) noexcept;
    SwitchSession& operator=(SwitchSession&&) = delete;
    SwitchSession(const SwitchSession&) = delete;
    ~SwitchSession();

    // What was found and settled on opening, worded for the user; usually nothing.
    const std::vector<std::string>& recovered() const { return recovered_; }
    // The programs whose journals could not be settled on opening, and why: their switches wait.
    const std::vector<WaitingJournal>& waiting() const { return waiting_; }
    // Why the program's switches wait; nothing when they need not.
    const std::string* waiting_reason(Id program) const;

    // How the switches of this session read their sources; nothing: with this process's own rights.
    SourceReader* sources() const { return sources_; }
    // The one program an elevated session switches; nothing for the user's own.
    std::optional<Id> elevated_program() const { return elevated_program_; }
    // What the session was opened with: its data folder among it.
    const CoreContext& core() const { return *core_; }
    // How long a switch of the session waits for another one that holds a target folder.
    std::chrono::milliseconds lock_wait() const { return lock_wait_; }

    // The data folder's fingerprint records for the session's next switch, shared by its edit check,
    // staging and recording: read at the first call, and again once a switch has written them back.
    // Under the switch lock no other switch writes them meanwhile.
    std::shared_ptr<FingerprintCache> fingerprints() const;
    // The switch wrote the records back: the next one reads them anew.
    void forget_fingerprints() const { fingerprints_.reset(); }

private:
    SwitchSession(const CoreContext& core, FileLock lock, std::chrono::milliseconds lock_wait, Recovery recovered,
                  std::optional<ElevatedScope> elevated);

    const CoreContext* core_;
    FileLock lock_;
    std::chrono::milliseconds lock_wait_;
    std::vector<std::string> recovered_;
    std::vector<WaitingJournal> waiting_;
    SourceReader* sources_;
    std::optional<Id> elevated_program_;
    mutable std::shared_ptr<FingerprintCache> fingerprints_;
};

// Switches the items (see switch_files; the targets of every program but the switched one are guarded
// from it; a program whose journal waits to be settled is refused with the reason, and one whose switch
// with administrator rights was cut short is left alone by the user's own session, which offers such a
// run instead), then records the outcome in `state` (fingerprints of the
// switched targets and the active set that `change` names) and saves state.json. The outcome carries
// the clearing that is left (switch_files), for the caller to run once it has answered, while it still
// holds `session`; when a request to end the process came meanwhile, that request waits until this has
// returned, and the clearing is done here. When the save fails, the outcome says so and the next
// session writes state.json.
Result<SwitchOutcome, SwitchError> switch_and_record(const SwitchSession& session, std::vector<SwitchItem> items,
                                                     const std::vector<Program>& programs, const StateChange& change,
                                                     State& state, const BeforePlacing& before_placing = {});

}  // namespace quendrel
