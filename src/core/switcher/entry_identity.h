#pragma once
// How a start after a crash knows an entry that a switch recorded (its staged copy, a folder it lent
// write permission to) from every other entry. A file system may come back under another device
// number (another disk order at boot, a USB disk, LVM, FUSE, btrfs), but it keeps its inode numbers
// and birth times: the device number alone never decides. An entry is the one recorded when it has
// the recorded inode, was born when it was (where both births are known), and lies on the file system
// of the held folder it was found in, whatever number that file system has now.

#include <cstdint>

#include "platform/file_ops.h"

namespace quendrel {

struct EntryIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;   // 0: nothing recorded (no entry has inode 0)
    std::int64_t born_ns = 0;  // 0 where its file system does not keep it
    bool operator==(const EntryIdentity&) const = default;
};

EntryIdentity identity_of(const EntryInfo& info);

// Whether `now`, found in the held folder `in` (or being that folder), is the entry recorded as
// `recorded`. The folder is looked at only when the device numbers differ.
IoResult<bool> is_recorded_entry(FolderOps& ops, const EntryIdentity& recorded, const EntryInfo& now,
                                 const OpenFolder& in);

// What shows an entry at a name to be the one a switch made there, or moved there: its identity, kept
// when the switch made it or looked at it. An entry a switch makes has none kept until the switch had
// made it and a switch cut short before its journal named it leaves none: then an entry born since
// the switch began is its own, which none that was there before is. The switch's own copies and
// markers only: what it moved there was born before.
struct MadeProof {
    EntryIdentity identity;
    std::int64_t begun_ns = 0;  // when the switch began; 0 where only the identity proves it
};

// Whether `now`, found in the held folder `in` (or being that folder), is the entry `proof` proves.
IoResult<bool> is_made_entry(FolderOps& ops, const MadeProof& proof, const EntryInfo& now, const OpenFolder& in);

}  // namespace quendrel
