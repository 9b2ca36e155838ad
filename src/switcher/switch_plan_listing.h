#pragma once
// The names a folder held when it was listed, for looking names up while the switch is planned.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendrel {

// Held in one text, sorted, and looked up by bisection: a managed folder beside many targets holds
// thousands of helpers, and a set of strings would take several times their room.
class FolderNames {
public:
    // Takes a folder's listing; nothing when its names are more text than the positions can reach.
    static std::optional<FolderNames> of(std::vector<std::string> names);

    bool contains(std::string_view name) const;

private:
    FolderNames() = default;
    std::string_view name_at(std::size_t i) const;

    std::string text_;                // the names one after the other, in sorted order
    std::vector<std::uint32_t> ends_;  // where each name ends in text_
};

}  // namespace quendrel
