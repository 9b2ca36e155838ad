#pragma once
// Writing to a pipe or FIFO whose reader may be gone.

#include <sys/types.h>

#include <cstddef>

namespace quendrel {

// write(2) that never raises SIGPIPE: when the reader has gone it fails with EPIPE (in errno) and the
// process lives on. SIGPIPE is blocked for this thread during the write, not ignored for the process,
// since an ignored signal would be inherited by every program started later.
ssize_t write_without_sigpipe(int fd, const void* data, std::size_t size);

}  // namespace quendrel
