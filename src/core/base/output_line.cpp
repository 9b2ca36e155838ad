/*
 * Writes the text, then a newline, then flushes, ignoring every stream error.
 */
#include "base/output_line.h"

namespace quendrel {

void write_line(std::FILE* stream, std::string_view text) {
    (void)std::fwrite(text.data(), 1, text.size(), stream);
    (void)std::fputc('\n', stream);
    (void)std::fflush(stream);
}

}  // namespace quendrel
