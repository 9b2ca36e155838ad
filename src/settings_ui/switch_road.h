#pragma once
// The one road by which the window's commands change live files: every command that changes a
// program while one of its sets may be live goes through here, as every other switch goes through
// the shell's activation.

#include <string>
#include <vector>

#include "app/app_state.h"
#include "ops/change_program.h"
#include "platform/message_boxes.h"

namespace quendrel {

struct ProgramChangeRequest {
    Id program = 0;
    std::vector<Id> restore;       // targets put back to their originals first
    bool copy_edits_back = false;  // live edits of those targets go into the set's files first
    ProgramChange change;
};

using ChangeOutcome = Result<std::vector<std::string>, SwitchError>;

// The notes of the change, or why nothing changed.
ChangeOutcome change_program_files(AppState& app, const ProgramChangeRequest& request);

// Shows the notes of a change, or why it did not happen: with denied access, the offer to put the
// program's originals back with administrator rights, otherwise an error box. The caller must not
// hold the state.
void report_change(Id program, Id default_set, const ChangeOutcome& outcome, const BoxParent& parent);

}  // namespace quendrel
