#pragma once
// How a failed file operation is worded for the user: always a sentence in the user's language.

#include <filesystem>
#include <string>

#include "base/ui_language.h"
#include "platform/file_ops.h"

namespace quendrel {

// What went wrong, in words: the common failures each have a sentence of their own; a rare one says
// that the system failed unexpectedly, with its number and the system's own description.
std::string system_error_text(UiLanguage language, IoError error);

// The same, but "in use", "Not found." and "Access denied (administrator privileges required?)." for
// the failures a switch reports with their own words.
std::string io_error_text(UiLanguage language, IoError error);

// Failures that administrator rights might overcome.
bool is_access_denied(IoError error);

// Denied access to `file` in the user's own data folder `folder`, said as what it is: the folder is not
// writable. No administrator is needed for a folder of the user's own.
std::string data_folder_not_writable_text(UiLanguage language, const std::filesystem::path& folder,
                                          const std::filesystem::path& file);

// Why `file` in the data folder `folder` could not be written: denied access as above, anything else in
// the words of system_error_text.
std::string data_file_error_text(UiLanguage language, const std::filesystem::path& folder,
                                 const std::filesystem::path& file, IoError error);

}  // namespace quendrel
