#pragma once
// Who besides the switching user and root can change what is in a folder, and what a switch may
// then still do there. As logrotate and the kernel's protected-symlinks rule do: a folder others can
// write is only of use when it is sticky (others cannot rename or remove what is not theirs). Every
// writer counts: the mode bits and the users and groups its access list names.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "platform/file_ops.h"
#include "base/ui_language.h"

namespace quendrel {

class FolderTrust {
public:
    // `user`: the user the switch works for. The access lists of folders are read through `ops`.
    FolderTrust(FolderOps& ops, unsigned user, UiLanguage language);

    unsigned user() const { return user_; }

    // Why users other than the user and root can change what is in the open folder `folder`, which
    // `info` describes; nothing when none can. Its owner can always give itself write permission. A
    // folder whose access list cannot be read counts as one others may write.
    std::optional<std::string> other_writers(const OpenFolder& folder, const EntryInfo& info);

    // Whether a link in the folder may be followed: no one else can change the folder, or it is sticky,
    // belongs to the user or root, and so does the link.
    bool may_follow(const OpenFolder& folder, const EntryInfo& info, const EntryInfo& link);

    // Whether an entry of the folder can be renamed or removed only by the user and root: no one else
    // can change the folder, or it is sticky, belongs to the user or root, and the entry is the user's.
    bool keeps_entries(const OpenFolder& folder, const EntryInfo& info, const EntryInfo& entry);

    // Whether a switch may work on `entries` of the folder (what is at their names, Missing for one it
    // is to make): no one else can change the folder, or each entry is kept as keeps_entries says. A
    // folder that others can change is never accepted for an empty list.
    bool accepts(const OpenFolder& folder, const EntryInfo& info, std::initializer_list<EntryInfo> entries);

private:
    bool kept(const EntryInfo& info, const EntryInfo& entry) const;
    bool sticky_and_trusted(const EntryInfo& folder) const;
    bool group_has_others(std::uint32_t group);
    const IoResult<ListedWriters>& listed_writers(const OpenFolder& folder, const EntryInfo& info);
    std::optional<std::string> group_writers(std::uint32_t group);

    FolderOps& ops_;
    unsigned user_;
    UiLanguage language_;                   // of the reasons it gives
    std::map<std::uint32_t, bool> groups_;  // looked up once: the user database may be large
    // What each folder's access list says, read once while the folder stays as it was: a change of the
    // list changes the folder's change time.
    using Seen = std::tuple<std::uint64_t, std::uint64_t, std::int64_t>;
    std::map<Seen, IoResult<ListedWriters>> listed_;
};

// "it belongs to another user", as a reason in a sentence.
std::string another_users_text(UiLanguage language);

// "{folder}: Switching here is refused: {why}, and others could swap the files in it."
std::string refused_folder_text(UiLanguage language, const std::string& folder, const std::string& why);

}  // namespace quendrel
