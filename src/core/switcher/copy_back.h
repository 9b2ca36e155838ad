#pragma once
// Copying edits of live targets back into the active set's own files.

#include <optional>
#include <string>
#include <vector>

#include "model/records.h"
#include "base/result.h"
#include "base/ui_language.h"
#include "platform/core_context.h"
#include "platform/file_ops.h"
#include "switcher/edit_detection.h"

namespace quendrel {

// What copying back has to tell the user: where a set's own file was kept.
using CopyBackNotes = std::vector<std::string>;

// Replaces each set file by a copy of its live target, in order, and records the new fingerprint. The
// set's file is never missing: the copy is made beside it and the two swapped in one step, in the set's
// folder reached as a switch reaches a target's, and refused where others could swap its files. A set
// file that changed since it was applied, or whose live target is not shown to have come from it
// (copy_back_origin.h), is kept beside it under another name, with a note: no set's version is lost
// to an edit of another. The first
// failure stops with its text (the notes so far added); the files before it are copied back. Nothing is
// saved here; what a killed copy-back leaves, the next switch session clears (copy_back_leftovers.h).
Result<CopyBackNotes, std::string> adopt_edits(const CoreContext& core, State& state,
                                               const std::vector<ChangedFile>& changed);

// adopt_edits for the edited targets of one program (limited to `ids` when given), as the records in
// the data folder tell them.
Result<CopyBackNotes, std::string> adopt_edits_for_program(const CoreContext& core,
                                                           const std::vector<Program>& programs, State& state,
                                                           Id program_id, const std::optional<std::vector<Id>>& ids);

std::string copy_back_error(UiLanguage language, const ChangedFile& file, IoError error);

}  // namespace quendrel
