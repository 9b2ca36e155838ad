#pragma once
// The real file system, for tests that hand file operations to the core themselves. A test that
// fails steps puts a FaultyFileOps of its own in front of it.

#include "platform/file_ops.h"

namespace quendrel::testing {

inline FileOps& real_files() {
    static const auto files = make_system_file_ops();
    return *files;
}

}  // namespace quendrel::testing
