#pragma once
// For a test with cases that need root (another user's files, a device file) among cases that any user
// can run: as any other user it runs what it can, then reports itself skipped, so that only a run as
// root, which runs every case, counts it as passed.

#include <gtest/gtest.h>
#include <unistd.h>

namespace quendrel::testing {

// The last statement of such a test; `left_out` names what needs root.
inline void skip_unless_root_ran_all(const char* left_out) {
    if (::geteuid() != 0) GTEST_SKIP() << "left out, as it needs root: " << left_out << "; the rest ran as this user";
}

}  // namespace quendrel::testing
