#pragma once
// One walk for copying and fingerprinting a file or folder tree, fed by a source walk
// (platform/source_reader.h): entries in the fingerprint's order; links are read, never followed;
// FIFOs and sockets are recreated, never opened; a device file ends the walk (ENOTSUP). The copy is
// made relative to a folder held open, so that nothing swapped meanwhile can lead it anywhere else.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/file_ops.h"
#include "platform/source_reader.h"
#include "switcher/entry_identity.h"
#include "switcher/hash_stream.h"
#include "switcher/recorded_stream.h"

namespace quendrel {

// Who owns what a copy creates. By default the one who copies (or, in an elevated run, the owner of
// the folder it is created in).
struct CopyOwnership {
    enum class Kind {
        Copier,
        Source,  // each entry the owner, group and full mode of the entry it copies: an original coming back
        Given    // every entry `owner` and `group`: a version taking the place of someone else's file
    };
    Kind kind = Kind::Copier;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    bool operator==(const CopyOwnership&) const = default;
};

// The first entry of a walk: the source itself. ENOENT when the walk has none.
IoResult<SourceEntry> first_entry(SourceWalk& walk);

// Goes through `first` (the walk's first entry) and everything the walk finds in it, reading and
// creating through `ops`. With `hash`,
// feeds the fingerprint's byte stream into it. With `destination`, recreates the entries there, where
// nothing exists yet; the file bytes hashed are those written, so the stream is that of the copy. The
// stream's buffer serves the whole walk; a copy without one leaves the bytes to the kernel. With
// `made`, the identity of the copy's own entry goes there as soon as it is made (a copy that fails
// halfway may leave its folder), taken where no one could have put another entry at its name.
IoStatus stream_entry(FolderOps& ops, SourceWalk& walk, const SourceEntry& first, const InFolder* destination,
                      HashStream* hash, CopyOwnership ownership = {}, EntryIdentity* made = nullptr);

// Goes through `first` and the walk into `stream`: a file is read only where the stream's earlier
// record does not vouch for it. With `destination`, copies as stream_entry does, and tells the stream
// each file's copy as the copy leaves it, owner and mode given.
IoStatus stream_recorded(FolderOps& ops, SourceWalk& walk, const SourceEntry& first, RecordedStream& stream,
                         const InFolder* destination = nullptr, CopyOwnership ownership = {},
                         EntryIdentity* made = nullptr);

// Goes through the rest of the walk without reading any file, and answers the first device file met,
// as `source` followed by the names that lead to it; nothing when there is none.
IoResult<std::optional<std::filesystem::path>> first_device(SourceWalk& walk, const std::filesystem::path& source);

}  // namespace quendrel
