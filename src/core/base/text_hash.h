#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace quendrel {

// Hashes a string by its text, so that a set or map of strings keyed with it (and std::equal_to<>)
// is looked up by a view, with no string made for the lookup.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace quendrel
