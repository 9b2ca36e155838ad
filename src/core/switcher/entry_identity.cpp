#include "switcher/entry_identity.h"

namespace quendrel {
namespace {

// A file system stamps a birth from the clock as it stood at the last tick, a few milliseconds behind the
// one the switch read when it began. Kept short: an entry born just before the switch is not its own.
constexpr std::int64_t clock_leeway_ns = 100'000'000;

}  // namespace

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

IoResult<bool> is_made_entry(FolderOps& ops, const MadeProof& proof, const EntryInfo& now, const OpenFolder& in) {
    if (now.type == EntryType::Missing) return false;
    if (proof.identity.inode != 0) return is_recorded_entry(ops, proof.identity, now, in);
    return proof.begun_ns > 0 && now.born_ns != 0 && now.born_ns >= proof.begun_ns - clock_leeway_ns;
}

}  // namespace quendrel
