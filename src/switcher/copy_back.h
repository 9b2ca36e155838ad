#pragma once
// Copying edits of live targets back into the active set's own files.

#include <optional>
#include <string>
#include <vector>

#include "model/records.h"
#include "base/result.h"
#include "base/ui_language.h"
#include "platform/file_ops.h"
#include "switcher/edit_detection.h"

namespace quendrel {

// Replaces each set file by a copy of its live target, in order, and records the new fingerprint. The
// first failure stops with its text; the files before it are copied back. Nothing is saved here.
Status<std::string> adopt_edits(FileOps& files, UiLanguage language, State& state,
                                const std::vector<ChangedFile>& changed);

// adopt_edits for the edited targets of one program (limited to `ids` when given), as the records in
// the data folder tell them.
Status<std::string> adopt_edits_for_program(const CoreContext& core, const std::vector<Program>& programs, State& state, Id program_id,
                                            const std::optional<std::vector<Id>>& ids);

std::string copy_back_error(UiLanguage language, const ChangedFile& file, IoError error);

}  // namespace quendrel
