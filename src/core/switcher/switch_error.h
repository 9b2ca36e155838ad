#pragma once

#include <filesystem>
#include <string>

#include "base/result.h"
#include "base/ui_language.h"
#include "platform/file_ops.h"
#include "switcher/switch_records.h"

namespace quendrel {

// "{path}: {reason}", flagged when the failure is one of denied access.
SwitchError switch_error_for(UiLanguage language, const std::filesystem::path& path, IoError error);
// The same for a set's own file, which every run reads with the rights of the user, an elevated run
// too: denied access is no case for administrator rights.
SwitchError source_error_for(UiLanguage language, const std::filesystem::path& source, IoError error);
// The same for `file` in the user's own data folder `folder`, but denied access says that the folder is
// not writable, and is no case for administrator rights.
SwitchError data_folder_error_for(UiLanguage language, const std::filesystem::path& folder,
                                  const std::filesystem::path& file, IoError error);

// "Another switch is still running.": a switch holds what this one needs and did not let go in time.
std::string switch_busy_text(UiLanguage language);

// What a switch says of an entry it would have removed, but that is not the one it made or moved there
// (or holds what it did not put there): left where it is, as it is.
std::string left_as_it_is_text(UiLanguage language, const std::filesystem::path& path);

}  // namespace quendrel
