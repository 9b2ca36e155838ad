#pragma once
// UTF-8 checks for text that comes from files, the environment and file names.

#include <cstddef>
#include <string>
#include <string_view>

namespace quendrel {

bool is_valid_utf8(std::string_view bytes);

// The length of the well-formed sequence that starts at `pos`, or 0 when it is not one.
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t pos);

// The bytes with every invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// The code points of the bytes, each invalid byte read as U+FFFD.
std::u32string utf8_code_points(std::string_view bytes);

}  // namespace quendrel
