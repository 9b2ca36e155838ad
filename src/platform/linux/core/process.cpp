#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace quendrel {

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(::getpid()); }

bool process_exists(std::uint32_t id) {
    // Signal 0 only asks; 0 and what does not fit a pid would name a group or every process.
    if (id == 0 || id > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max())) return false;
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

}  // namespace quendrel
