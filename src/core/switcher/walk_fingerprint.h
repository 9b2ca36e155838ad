#pragma once
// A fingerprint taken over a walk with the help of an earlier record of the same tree, with the record
// of this walk for the next one (recorded_stream.h).

#include <cstdint>
#include <optional>

#include "platform/source_reader.h"
#include "switcher/fingerprint_record.h"
#include "switcher/fnv1a.h"

namespace quendrel {

struct TakenFingerprint {
    Fingerprint value = 0;
    FingerprintRecord record;  // the files walked, as they were
};

// The fingerprint of the file or folder `walk` goes through, a file read only where `earlier` does not
// vouch for it; the error when anything could not be read, ENOTSUP when what the walk begins with is
// neither a file nor a folder. `taken_ns`: the time read before the walk looked at its first entry.
IoResult<TakenFingerprint> walk_fingerprint(FolderOps& ops, SourceWalk& walk,
                                            const std::optional<RecordView>& earlier, std::int64_t taken_ns);

// Whether a file of `taken` is the very file (device and inode) that one of `earlier` was.
bool shares_a_file(const FingerprintRecord& taken, const RecordView& earlier);

// Whether two records hold the same files in the same places of their trees: each file's stream hash
// before and after its content alike.
bool same_files(const RecordView& a, const RecordedEntries& b);

}  // namespace quendrel
