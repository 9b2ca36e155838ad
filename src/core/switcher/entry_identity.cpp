#include "switcher/entry_identity.h"

namespace quendrel {

EntryIdentity identity_of(const EntryInfo& info) { return {info.device, info.inode, info.born_ns}; }

IoResult<bool> is_recorded_entry(FolderOps& ops, const EntryIdentity& recorded, const EntryInfo& now,
                                 const OpenFolder& in) {
    if (now.type == EntryType::Missing || recorded.inode == 0 || now.inode != recorded.inode) return false;
    if (recorded.born_ns != 0 && now.born_ns != 0 && now.born_ns != recorded.born_ns) return false;
    if (now.device == recorded.device) return true;
    // Another device number: the recorded entry's file system came back under a new one, and the entry
    // must lie on it rather than on another file system mounted there.
    auto folder = ops.folder_info(in);
    if (!folder) return IoResult<bool>::failure(folder.error());
    return now.device == folder.value().device;
}

}  // namespace quendrel
