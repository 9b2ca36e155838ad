#pragma once
// Whether a file or folder may become a new original of a program.

#include <filesystem>
#include <string>
#include <vector>

#include "model/records.h"
#include "base/result.h"
#include "base/ui_language.h"
#include "platform/user_folders.h"

namespace quendrel {

// Refuses, with a text for the user, a path in a managed folder, one that is, contains or lies inside
// an original of any program, or one that is, contains or lies inside a version of any set.
Status<std::string> check_new_original(UiLanguage language, const UserFolders& user, const std::vector<Program>& programs,
                                       const std::filesystem::path& chosen);

}  // namespace quendrel
