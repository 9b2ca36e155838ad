#include "base/name_order.h"

#include <algorithm>
#include <tuple>

#include "base/utf8.h"

namespace quendrel {

std::vector<NamedEntry> sorted_entries(std::vector<std::string> names) {
    std::vector<NamedEntry> entries;
    entries.reserve(names.size());
    for (auto& name : names) entries.push_back({lossy_utf8(name), std::move(name)});
    // Names that differ only in bytes that are not UTF-8 can share their text: the bytes on disk then
    // decide, so that the order never depends on the order in which the folder lists them.
    std::sort(entries.begin(), entries.end(), [](const NamedEntry& a, const NamedEntry& b) {
        return std::tie(a.text, a.raw) < std::tie(b.text, b.raw);
    });
    return entries;
}

}  // namespace quendrel
