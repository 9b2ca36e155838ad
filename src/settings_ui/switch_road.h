#pragma once
// The one road by which the window's commands change live files: every command that changes a
// program while one of its sets may be live goes through here, as every other switch goes through
// the shell's activation. Such a command holds the switch session from its edit question through
// the switch and the save.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/app_state.h"
#include "ops/change_program.h"
#include "platform/message_boxes.h"
#include "switcher/switch_session.h"

namespace quendrel {

struct ProgramChangeRequest {
    Id program = 0;
    std::vector<Id> restore;       // targets put back to their originals first
    bool copy_edits_back = false;  // live edits of those targets go into the set's files first
    ProgramChange change;
};

using ChangeOutcome = Result<std::vector<std::string>, SwitchError>;

// The notes of the change, or why nothing changed. Each step is journaled under `session` and
// recorded in state.json.
ChangeOutcome change_program_files(AppState& app, const SwitchSession& session, const ProgramChangeRequest& request);

// Denied access, with what the elevated run would do instead: switch `program` to `set`.
struct ElevatedOffer {
    Id program = 0;
    Id set = 0;
    std::string error;
};

// What a command shows once its session has ended.
struct CommandReport {
    Outcome shown;                          // its notes, its error, or nothing
    std::optional<ElevatedOffer> elevated;  // when set, offered instead of `shown`
};

// A change's notes, or why it did not happen: with denied access, the offer to put the program's
// originals back (its Default set) with administrator rights.
CommandReport change_report(Id program, Id default_set, const ChangeOutcome& outcome);

// Whether the set is the program's live one now; false while the state is busy.
bool is_live_set(AppContext& context, Id program, Id set);

using SwitchingCommand = std::function<CommandReport(const SwitchSession& session)>;

// Runs a command that may switch files with the switch session held and state.json read again, as
// every switch does; another switch still running refuses it with nothing changed. The session ends
// before the report: what opening it settled, then the command's own (an elevated run needs the lock
// for itself). The caller must not hold the state.
void run_switching_command(AppContext& context, const BoxParent& parent, const SwitchingCommand& command);

}  // namespace quendrel
