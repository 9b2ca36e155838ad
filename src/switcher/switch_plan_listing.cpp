/*
 * Sorts a folder's listing once, so each later name lookup is a binary search instead of a scan;
 * contains only works on the sorted order.
 */
#include "switcher/switch_plan_listing.h"

#include <utility>

namespace quendrel {

FolderNames FolderNames::of(FolderListing names) {
    names.sort();
    return FolderNames(std::move(names));
}

bool FolderNames::contains(std::string_view name) const {
    std::size_t low = 0, high = names_.size();
    while (low < high) {
        // Taking half of the gap from low cannot overflow, where low + high could.
        const std::size_t middle = low + (high - low) / 2;
        const int order = names_[middle].compare(name);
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
