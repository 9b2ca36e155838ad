/*
 * Answers whether a managed folder holds a name, and what kind of entry it is, by listing each
 * folder once and bisecting its sorted names. When a folder cannot be listed, it falls back to
 * looking up each name on its own. HelperListing::listing keeps every folder's outcome in a map, a
 * failed listing included, so a folder is listed at most once per HelperListing. exists answers
 * from the listing when there is one; type uses the listing only to rule a name out, and still
 * looks up a listed name to learn its type.
 */
#include "switcher/switch_plan_listing.h"

#include <utility>

#include "switcher/switch_error.h"

namespace quendrel {

FolderNames FolderNames::of(FolderListing names) {
    // contains bisects, so it depends on this order; unsorted names would make it miss entries
    // that are there.
    names.sort();
    return FolderNames(std::move(names));
}

bool FolderNames::contains(std::string_view name) const {
    std::size_t low = 0, high = names_.size();
    while (low < high) {
        // Taking half the gap avoids overflowing low + high. For {a, b, c} and "c": middle 1 gives
        // b < c, so low becomes 2; middle 2 matches.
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

Result<bool, SwitchError> HelperListing::exists(const std::string& folder, std::string_view name) {
    // A listed folder answers from memory and cannot fail; only an unlisted folder goes to the
    // disk, where errors can arise.
    if (const FolderNames* names_there = listing(folder)) return names_there->contains(name);
    auto type = looked_at(folder, name);
    if (!type) return Result<bool, SwitchError>::failure(type.error());
    return type.value() != EntryType::Missing;
}

Result<EntryType, SwitchError> HelperListing::type(const std::string& folder, std::string_view name) {
    const FolderNames* names_there = listing(folder);
    // A name the listing lacks is Missing with no lookup; a listed name still needs looked_at for
    // its type.
    if (names_there != nullptr && !names_there->contains(name)) return EntryType::Missing;
    return looked_at(folder, name);
}

const FolderNames* HelperListing::listing(const std::string& folder) {
    if (last_ == nullptr || last_->first != folder) {
        auto found = listings_.find(folder);
        // A folder that could not be listed is stored as nullopt too, so it is not tried again for
        // the next name.
        if (found == listings_.end()) found = listings_.emplace(folder, listed_in(folder)).first;
        last_ = &*found;  // stays where it is when the map grows
    }
    // nullptr tells the callers to look at the name on its own.
    return last_->second ? &*last_->second : nullptr;
}

std::optional<FolderNames> HelperListing::listed_in(const std::string& folder) const {
    const OpenFolder* held = folders_.held(folder);
    // A folder not held and a listing that fails both give nullopt rather than an error: looked_at
    // then reports any error for the name asked about.
    if (held == nullptr) return std::nullopt;
    auto listed = folders_.ops().list_folder(*held);
    if (!listed) return std::nullopt;
    return FolderNames::of(std::move(listed.value()));
}

Result<EntryType, SwitchError> HelperListing::looked_at(const std::string& folder, std::string_view name) const {
    std::string p = folder;
    p += '/';
    p += name;
    auto info = folders_.entry_info(p);
    // The error names the joined path, so the message points at the entry rather than at its
    // folder.
    if (!info) return Result<EntryType, SwitchError>::failure(switch_error_for(folders_.language(), p, info.error()));
    return info.value().type;
}

}  // namespace quendrel
