#include "platform/process.h"

#include <unistd.h>

namespace quendrel {

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace quendrel
