#pragma once
// Finding the live targets that were edited since the active set put them in place.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/records.h"
#include "platform/core_context.h"
#include "switcher/fingerprint_cache.h"

namespace quendrel {

struct ChangedFile {
    std::string target_path;  // stored form
    Id target_id = 0;
    TargetKind kind = TargetKind::File;
    std::filesystem::path alternative;  // the active set's version of the target, expanded
    // The target's other versions: the other sets' files and the backup of its original. What is live
    // held none of them when it was listed; a copy-back that finds it holds one after all keeps the
    // set's file (copy_back.h).
    std::vector<std::filesystem::path> other_versions = {};
    // Whether what is live was shown, when it was listed, to be the copy a switch made of the set's
    // file, changed since (copy_back_origin.h): only then does copying it back replace the set's file
    // without keeping what that held.
    bool from_set_file = false;
    bool operator==(const ChangedFile&) const = default;
};

// The program's targets, in order, whose live content no longer has the fingerprint recorded when the
// active set put it there, nor that of the set's file as it is now, nor that of any other version of
// the target (another set's file, or the backup of the original: what a state.json older than the
// files leaves live is no edit), or cannot be read; limited to `ids` when given. The records in the
// data folder vouch for what they know: those of the switch it checks for, when given (what it learns
// goes there), else the file's.
std::vector<ChangedFile> list_changed_files(const CoreContext& core, const std::vector<Program>& programs,
                                            const State& state, Id program_id, const std::optional<std::vector<Id>>& ids,
                                            std::shared_ptr<FingerprintCache> switch_records = nullptr);

// The question whether to copy the edits back.
std::string changed_files_message(UiLanguage language, const UserFolders& user, const std::vector<ChangedFile>& changed);

}  // namespace quendrel
