#pragma once

#include <filesystem>
#include <string>

#include "base/result.h"
#include "platform/file_ops.h"
#include "switcher/switch_records.h"

namespace quendrel {

// "{path}: {reason}", flagged when the failure is one of denied access.
SwitchError switch_error_for(const std::filesystem::path& path, IoError error);

// "Another switch is still running.": a switch holds what this one needs and did not let go in time.
std::string switch_busy_text();

// What the entry itself is (a link is not followed); a failure to look is worded by switch_error_for.
Result<EntryType, SwitchError> entry_type_checked(const std::filesystem::path& path);

}  // namespace quendrel
