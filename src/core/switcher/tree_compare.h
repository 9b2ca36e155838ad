#pragma once
// Whether two files or folder trees hold the same content as the fingerprint sees it (names, bytes,
// link texts, the kinds of FIFOs and sockets), found by walking them side by side and stopping at the
// first difference instead of reading both in full.

#include "platform/source_reader.h"

namespace quendrel {

// The two walks' sources from their first entries on; links, also the two walked, are compared as
// links. Anything that cannot be read, or a device file, counts as a difference: the caller then
// keeps what it would have dropped. Files are compared through `ops`.
bool same_content(FolderOps& ops, SourceWalk& a, SourceWalk& b);

}  // namespace quendrel
