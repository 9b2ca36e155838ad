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
#include "switcher/fnv1a.h"
#include "switcher/tree_stream.h"

namespace quendrel {

// The fingerprint of the path (a link given as the path is followed), or nothing when any part of it
// cannot be read, or the tree holds a device file.
std::optional<Fingerprint> content_hash(const std::filesystem::path& path);

// copy_path into a folder that exists, answering the fingerprint of the copy as it was written: the
// same as content_hash of the destination afterwards, taken while copying instead of in a second pass.
// `held` as for stream_entry.
IoResult<Fingerprint> copy_with_fingerprint(const std::filesystem::path& source,
                                            const std::filesystem::path& destination, bool folder,
                                            CopyOwnership ownership = {}, HeldFolders* held = nullptr);

}  // namespace quendrel
