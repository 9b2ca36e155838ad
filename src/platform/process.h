#pragma once
// The running process.

#include <cstdint>

namespace quendrel {

std::uint32_t current_process_id();

}  // namespace quendrel
