#pragma once
// UTF-8 checks for text that comes from files, the environment and file names.

#include <string>
#include <string_view>

namespace quendrel {

bool is_valid_utf8(std::string_view bytes);

// The bytes with every invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// The code points of the bytes, each invalid byte read as U+FFFD.
std::u32string utf8_code_points(std::string_view bytes);

}  // namespace quendrel
