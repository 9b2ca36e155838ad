#pragma once
// The names a folder held when it was listed, for looking names up while the switch is checked and
// planned.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/result.h"
#include "platform/file_ops.h"
#include "switcher/switch_records.h"
#include "switcher/target_folders.h"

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

// The names in each managed folder, listed once for all the targets of a switch instead of a look at
// each helper: a name that is not listed is missing. A folder that cannot be listed (missing, or held
// open without permission to list it) is looked at name by name. The targets of a folder come one
// after the other, so the folder last asked for is kept at hand.
class HelperListing {
public:
    explicit HelperListing(const TargetFolders& folders) : folders_(folders) {}

    // Whether the managed folder `folder` (held in `folders`) has an entry `name`.
    Result<bool, SwitchError> exists(const std::string& folder, std::string_view name);
    // What the entry `name` of the managed folder `folder` is; Missing when there is none.
    Result<EntryType, SwitchError> type(const std::string& folder, std::string_view name);

private:
    using Listings = std::unordered_map<std::string, std::optional<FolderNames>>;

    const FolderNames* listing(const std::string& folder);
    std::optional<FolderNames> listed_in(const std::string& folder) const;
    Result<EntryType, SwitchError> looked_at(const std::string& folder, std::string_view name) const;

    const TargetFolders& folders_;
    Listings listings_;
    Listings::value_type* last_ = nullptr;
};

}  // namespace quendrel
