#pragma once
// One tray instance per user: an exclusive lock on instance.lock in the runtime folder, held until
// the process ends (the system drops it when the process dies, so it is never stale).

#include <filesystem>
#include <string>

#include "base/ui_language.h"
#include "base/result.h"

namespace quendrel {

enum class InstanceLock {
    Acquired,         // this process now holds the lock for the rest of its life
    HeldByAnother,    // another process holds it: another instance runs
};

// Any other failure (the file cannot be created or locked) is an error worded for the user.
Result<InstanceLock> acquire_instance_lock(UiLanguage language, const std::filesystem::path& runtime_folder);

}  // namespace quendrel
