#pragma once
// One walk for copying and fingerprinting a file or folder tree: entries in byte order of their
// names; links are read, never followed; FIFOs and sockets are recreated, never opened; a device
// file ends the walk (ENOTSUP).

#include <filesystem>

#include "platform/file_ops.h"
#include "switcher/chunk_pipe.h"

namespace quendrel {

// With `stream`, writes the fingerprint's byte stream of the entry into it. With `destination`,
// recreates the entry there (folders with their missing parents), so that a stream taken at the
// same time is that of the copy as written.
IoStatus stream_entry(const std::filesystem::path& source, const EntryInfo& info,
                      const std::filesystem::path* destination, ChunkPipe* stream);

}  // namespace quendrel
