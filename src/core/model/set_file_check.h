#pragma once
// Whether a file or folder may serve as a set's version of a target.

#include <filesystem>
#include <string>
#include <vector>

#include "model/records.h"
#include "base/result.h"
#include "base/ui_language.h"
#include "platform/file_ops.h"
#include "platform/user_folders.h"

namespace quendrel {

// Refuses, with a text for the user, a choice that is missing or of the wrong kind, that lies in a managed
// folder, or that is, contains or lies inside the original of any target of any program.
Status<std::string> validate_set_file(FileOps& files, UiLanguage language, const UserFolders& user,
                                      const std::vector<Program>& programs,
                                      Id program_id, Id target_id, const std::filesystem::path& chosen);

}  // namespace quendrel
