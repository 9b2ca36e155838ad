#pragma once
// The running process, and whether another one still runs.

#include <cstdint>

namespace quendrel {

std::uint32_t current_process_id();

// Whether a process of this id exists now (of any user); 0 is no process.
bool process_exists(std::uint32_t id);

}  // namespace quendrel
