#pragma once
// The names a folder held when it was listed, for looking names up while the switch is planned.

#include <string_view>
#include <utility>

#include "platform/file_ops.h"

namespace quendrel {

// The folder's listing itself, sorted, and looked up by bisection: a managed folder beside many
// targets holds thousands of helpers, and a set of strings would take several times their room.
class FolderNames {
public:
    static FolderNames of(FolderListing names);

    bool contains(std::string_view name) const;

private:
    explicit FolderNames(FolderListing sorted) : names_(std::move(sorted)) {}

    FolderListing names_;
};

}  // namespace quendrel
