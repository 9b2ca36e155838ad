#pragma once
// The order in which a fingerprint takes the entries of a folder: by their names as UTF-8, invalid
// bytes read as U+FFFD, and by the bytes on disk where two names share that text.

#include <string>
#include <vector>

namespace quendrel {

struct NamedEntry {
    std::string text;  // the name as valid UTF-8, the form that is hashed and sorted
    std::string raw;   // the name on disk
};

std::vector<NamedEntry> sorted_entries(std::vector<std::string> names);

}  // namespace quendrel
