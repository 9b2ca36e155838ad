/*
 * Decides whether a folder may be switched in by finding out whether anyone besides the user and
 * root can write to it, and if so whether the sticky bit still keeps the user's own entries from
 * being swapped. other_writers gives the first such reason as text in the UI language, or none.
 * may_follow, keeps_entries and accepts build on it and on kept. Access lists and group membership
 * are asked once and kept in maps, so checking the same folder again does not ask again.
 */
#include "switcher/folder_trust.h"

#include <algorithm>

#include "base/ui_language.h"
#include "base/text_format.h"
#include "paths/io_error.h"
#include "platform/ownership.h"

namespace quendrel {
namespace {

constexpr std::uint32_t sticky_bit = 01000;
constexpr std::uint32_t group_write = 0020;
constexpr std::uint32_t others_write = 0002;

}  // namespace

FolderTrust::FolderTrust(FolderOps& ops, unsigned user, UiLanguage language)
    : ops_(ops), user_(user), language_(language) {}

// Checks owner, others' bit, access list, group, listed users, then listed groups, and answers
// with the first reason found; a folder owned by root counts as the user's own.
std::optional<std::string> FolderTrust::other_writers(const OpenFolder& folder, const EntryInfo& info) {
    if (info.owner != user_ && info.owner != 0) return another_users_text(language_);
    if ((info.mode & others_write) != 0)
        return bilingual(language_, "alle Benutzer können hineinschreiben", "every user can write to it");
    const IoResult<ListedWriters>& listed = listed_writers(folder, info);
    // An access list that cannot be read is itself a reason, so such a folder never passes.
    if (!listed) {
        return fill(bilingual(language_, "seine Zugriffsliste kann nicht gelesen werden ({})",
                              "its access list cannot be read ({})"),
                    {system_error_text(language_, listed.error())});
    }
    // The list's own answer on group writing, when it has one, wins over the mode's group bit:
    // mode 0775 with the list saying no gives no group reason.
    if (listed.value().group.value_or((info.mode & group_write) != 0)) {
        if (auto why = group_writers(info.group)) return why;
    }
    for (const std::uint32_t user : listed.value().users) {
        if (user != user_ && user != 0)
            return fill(bilingual(language_, "der Benutzer {} kann hineinschreiben", "the user {} can write to it"),
                        {user_name(user)});
    }
    for (const std::uint32_t group : listed.value().groups) {
        if (auto why = group_writers(group)) return why;
    }
    return std::nullopt;
}

bool FolderTrust::may_follow(const OpenFolder& folder, const EntryInfo& info, const EntryInfo& link) {
    if (!other_writers(folder, info)) return true;
    // A 01777 folder owned by root has others writing but is sticky and trusted, so a link owned
    // by the user or root is followed and one owned by anyone else is not.
    return sticky_and_trusted(info) && (link.owner == user_ || link.owner == 0);
}

bool FolderTrust::keeps_entries(const OpenFolder& folder, const EntryInfo& info, const EntryInfo& entry) {
    return !other_writers(folder, info) || kept(info, entry);
}

bool FolderTrust::accepts(const OpenFolder& folder, const EntryInfo& info, std::initializer_list<EntryInfo> entries) {
    if (!other_writers(folder, info)) return true;
    // When others write, an empty list of entries is refused rather than passing vacuously.
    return entries.size() > 0 &&
           std::ranges::all_of(entries, [&](const EntryInfo& entry) { return kept(info, entry); });
}

bool FolderTrust::kept(const EntryInfo& info, const EntryInfo& entry) const {
    // An entry owned by the user, or not there at all, passes; one owned by root or another user
    // does not.
    return sticky_and_trusted(info) && (entry.type == EntryType::Missing || entry.owner == user_);
}

bool FolderTrust::sticky_and_trusted(const EntryInfo& folder) const {
    return (folder.mode & sticky_bit) != 0 && (folder.owner == user_ || folder.owner == 0);
}

bool FolderTrust::group_has_others(std::uint32_t group) {
    auto found = groups_.find(group);
    // Each group's membership is asked once, with the user left out of the count.
    if (found == groups_.end()) found = groups_.emplace(group, group_has_other_members(group, user_)).first;
    return found->second;
}

// Why a group that may write counts as others writing: members besides the user and root.
std::optional<std::string> FolderTrust::group_writers(std::uint32_t group) {
    if (!group_has_others(group)) return std::nullopt;
    return fill(bilingual(language_, "die Gruppe {} kann hineinschreiben", "the group {} can write to it"),
                {group_name(group)});
}

const IoResult<ListedWriters>& FolderTrust::listed_writers(const OpenFolder& folder, const EntryInfo& info) {
    // Keyed by device, inode and change time, so a folder whose metadata changed since is read
    // anew.
    const Seen seen{info.device, info.inode, info.changed_ns};
    auto found = listed_.find(seen);
    if (found == listed_.end()) found = listed_.emplace(seen, ops_.listed_writers(folder)).first;
    return found->second;
}

std::string another_users_text(UiLanguage language) {
    return bilingual(language, "er gehört einem anderen Benutzer", "it belongs to another user");
}

std::string refused_folder_text(UiLanguage language, const std::string& folder, const std::string& why) {
    return fill(bilingual(language,
                          "{}: Hier wird nicht umgeschaltet: {}, und andere könnten die Dateien darin austauschen.",
                          "{}: Switching here is refused: {}, and others could swap the files in it."),
                {folder, why});
}

}  // namespace quendrel
