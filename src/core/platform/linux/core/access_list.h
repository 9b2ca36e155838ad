#pragma once
// A folder's POSIX access list, read as the kernel keeps it (the system.posix_acl_access extended
// attribute), with no library of its own.

#include "platform/file_ops.h"

namespace quendrel {

// Who may write to the entry open as `entry` (any kind of descriptor, one opened only to pass included)
// by its access list; no one beyond its mode bits without one.
IoResult<ListedWriters> listed_writers_of(int entry);

}  // namespace quendrel
