#pragma once
// Access-list entries made for a test with setfacl (Debian's acl package, which scripts/setup
// installs), as a user who shares a folder would make them.

#include <filesystem>
#include <string>

#include "platform/child_process.h"

namespace quendrel::testing {

// Changes the access list of `path` as `setfacl -m <entries>` does ("u:1:rwx", "g:100:rwx,m::r-x");
// answers whether it could.
inline bool set_access_entries(const std::filesystem::path& path, const std::string& entries) {
    ChildProcess setfacl({"setfacl", "-m", entries, path.native()});
    setfacl.close_input();
    return setfacl.wait() == 0;
}

// Removes every entry of the access list of `path` beyond its mode bits, as `setfacl -b` does.
inline bool remove_access_entries(const std::filesystem::path& path) {
    ChildProcess setfacl({"setfacl", "-b", path.native()});
    setfacl.close_input();
    return setfacl.wait() == 0;
}

}  // namespace quendrel::testing
