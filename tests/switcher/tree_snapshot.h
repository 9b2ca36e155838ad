#pragma once
// Everything below a folder, as relative path -> type, permission bits and content (or link target),
// so that two states of a tree compare byte for byte.

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/temp_folder.h"

namespace quendrel::testing {

using TreeSnapshot = std::map<std::string, std::string>;

inline std::string describe_entry(const std::filesystem::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    const std::string mode = " " + std::to_string(st.st_mode & 07777) + " ";
    if (S_ISLNK(st.st_mode)) return "link -> " + std::filesystem::read_symlink(path).string();
    if (S_ISDIR(st.st_mode)) return "folder" + mode;
    if (S_ISFIFO(st.st_mode)) return "fifo" + mode;
    if (S_ISSOCK(st.st_mode)) return "socket" + mode;
    if (S_ISREG(st.st_mode)) return "file" + mode + read_text(path);
    return "device";
}

inline TreeSnapshot snapshot(const std::filesystem::path& root) {
    TreeSnapshot tree;
    for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::end(it); ++it) {
        tree[it->path().lexically_relative(root).string()] = describe_entry(it->path());
    }
    return tree;
}

}  // namespace quendrel::testing
