#pragma once
// One line of text on the standard error or output, written at once. Through C's streams: every
// process whose code includes <iostream> builds C++'s standard streams and their locale when it
// starts, which a command-line switch would pay for without writing a line.

#include <cstdio>
#include <string_view>

namespace quendrel {

void write_line(std::FILE* stream, std::string_view text);

}  // namespace quendrel
