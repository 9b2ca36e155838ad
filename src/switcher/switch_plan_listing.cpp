#include "switcher/switch_plan_listing.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace quendrel {

std::optional<FolderNames> FolderNames::of(std::vector<std::string> names) {
    std::size_t length = 0;
    for (const std::string& name : names) length += name.size();
    if (length > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    std::ranges::sort(names);
    FolderNames sorted;
    sorted.text_.reserve(length);
    sorted.ends_.reserve(names.size());
    for (const std::string& name : names) {
        sorted.text_ += name;
        sorted.ends_.push_back(static_cast<std::uint32_t>(sorted.text_.size()));
    }
    return sorted;
}

std::string_view FolderNames::name_at(std::size_t i) const {
    const std::size_t start = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(start, ends_[i] - start);
}

bool FolderNames::contains(std::string_view name) const {
    std::size_t low = 0, high = ends_.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const int order = name_at(middle).compare(name);
        if (order == 0) return true;
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return false;
}

}  // namespace quendrel
