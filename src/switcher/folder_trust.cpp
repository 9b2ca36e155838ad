/*
 * Decides whether a folder that users other than `user_` and root could change is still fit to
 * work in. other_writers answers why others can write to it, in `language_`, or nothing when none
 * can; may_follow and keeps_entries accept a folder with such writers only when it is sticky and
 * owned by the user or root, and the link or entry is the user's (for a link, root's as well).
 * Group membership is looked up once per group and kept in groups_ for later calls.
 */
#include "switcher/folder_trust.h"

#include "base/ui_language.h"
#include "base/text_format.h"
#include "platform/ownership.h"

namespace quendrel {
namespace {

constexpr std::uint32_t sticky_bit = 01000;
constexpr std::uint32_t group_write = 0020;
constexpr std::uint32_t others_write = 0002;

}  // namespace

FolderTrust::FolderTrust(unsigned user, UiLanguage language) : user_(user), language_(language) {}

std::optional<std::string> FolderTrust::other_writers(const EntryInfo& folder) {
    if (folder.owner != user_ && folder.owner != 0)
        return bilingual(language_, "er gehört einem anderen Benutzer", "it belongs to another user");
    if ((folder.mode & others_write) != 0)
        return bilingual(language_, "alle Benutzer können hineinschreiben", "every user can write to it");
    // The group write bit counts only when the group has a member besides the user, and that
    // membership lookup runs only once the bit is set.
    if ((folder.mode & group_write) != 0 && group_has_others(folder.group))
        return fill(bilingual(language_, "die Gruppe {} kann hineinschreiben", "the group {} can write to it"),
                    {group_name(folder.group)});
    return std::nullopt;
}

bool FolderTrust::may_follow(const EntryInfo& folder, const EntryInfo& link) {
    if (!other_writers(folder)) return true;
    return sticky_and_trusted(folder) && (link.owner == user_ || link.owner == 0);
}

bool FolderTrust::keeps_entries(const EntryInfo& folder, const EntryInfo& entry) {
    if (!other_writers(folder)) return true;
    return sticky_and_trusted(folder) && (entry.type == EntryType::Missing || entry.owner == user_);
}

bool FolderTrust::sticky_and_trusted(const EntryInfo& folder) const {
    return (folder.mode & sticky_bit) != 0 && (folder.owner == user_ || folder.owner == 0);
}

bool FolderTrust::group_has_others(std::uint32_t group) {
    auto found = groups_.find(group);
    if (found == groups_.end()) found = groups_.emplace(group, group_has_other_members(group, user_)).first;
    return found->second;
}

}  // namespace quendrel
