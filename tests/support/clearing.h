#pragma once
// A switch from the command line answers before the removal of what it replaced is over: that goes on
// in a child of its own, which holds the data folder's switch lock until it is done.

#include <chrono>
#include <filesystem>

#include "platform/file_lock.h"

namespace quendrel::testing {

// Whether the removal after the last switch of `data_folder` ended within a minute; a data folder
// that is none had no switch.
inline bool wait_until_cleared(const std::filesystem::path& data_folder) {
    if (!std::filesystem::is_directory(data_folder)) return true;
    const auto lock = lock_file(data_folder / "switch.lock", std::chrono::minutes(1), CreatedEntryOwner::Process);
    return lock && lock.value();
}

}  // namespace quendrel::testing
