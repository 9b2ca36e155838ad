#pragma once
// The content fingerprint of a live file or folder: FNV-1a 64 over a byte stream made of names and
// contents only. A file is "F", 0, its bytes; a folder is "D", 0, then per entry in byte order of the
// names the name, 0 and the entry's own stream, then "E", 0. Inside a folder a link is "L", 0 and its
// target text, a FIFO "P", 0 and a socket "S", 0; none of them is followed or opened.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "model/records.h"
#include "platform/file_ops.h"
#include "platform/source_reader.h"
#include "switcher/fingerprint_record.h"
#include "switcher/fnv1a.h"
#include "switcher/tree_stream.h"

namespace quendrel {

// The fingerprint of what the path leads to (a link given as the path is followed), read with this
// process's own rights, or nothing when any part of it cannot be read, or the tree holds a device file.
std::optional<Fingerprint> content_hash(FileOps& files, const std::filesystem::path& path);

// The same of a walk's source, its files read through `ops`.
std::optional<Fingerprint> content_hash(FolderOps& ops, SourceWalk& source);

// The same, with the error that kept it from being read; nothing where the path leads nowhere or the
// source is neither file nor folder (a device file, a FIFO), which no version holds.
IoResult<std::optional<Fingerprint>> fingerprint_of(FileOps& files, const std::filesystem::path& path);

// Copies the walk's source to `destination`, where nothing is, and answers the fingerprint of the copy
// as it was written: the same as content_hash of the copy afterwards, taken while copying instead of
// in a second pass. The source must be a folder when `folder` is set, else a file.
IoResult<Fingerprint> copy_with_fingerprint(FolderOps& ops, SourceWalk& source, const InFolder& destination, bool folder,
                                            CopyOwnership ownership = {});

// A copy's fingerprint, the record of the source as it was read (fingerprint_record.h), and that of
// the copy's files as the copy left them, which vouches for nothing until its time is set.
struct RecordedCopy {
    Fingerprint fingerprint = 0;
    FingerprintRecord source;
    FingerprintRecord copy;
};

// As copy_with_fingerprint, and keeps the records. A file that `earlier`, a record of the source,
// vouches for is copied by the kernel without being read. `taken_ns` is the time read before the walk
// looked at its first entry. `made` takes the identity of the copy's own entry (stream_entry).
IoResult<RecordedCopy> copy_with_record(FolderOps& ops, SourceWalk& source, const InFolder& destination, bool folder,
                                        CopyOwnership ownership = {}, std::optional<RecordView> earlier = std::nullopt,
                                        std::int64_t taken_ns = 0, EntryIdentity* made = nullptr);

}  // namespace quendrel
