#include "platform/executable.h"

#include <sys/stat.h>

#include <string_view>
#include <system_error>

namespace quendrel {
namespace {

// What the kernel appends to the link's text once the running file has been removed or replaced.
constexpr std::string_view removed_marker = " (deleted)";

bool is_running_file(const std::filesystem::path& path) {
    struct stat running {};
    struct stat named {};
    return ::stat("/proc/self/exe", &running) == 0 && ::stat(path.c_str(), &named) == 0 &&
           running.st_dev == named.st_dev && running.st_ino == named.st_ino;
}

}  // namespace

std::optional<std::filesystem::path> executable_path() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || path.empty()) return std::nullopt;
    const std::string text = path.string();
    if (is_running_file(path) || !text.ends_with(removed_marker)) return path;
    // Replaced while running (a package upgrade): the program installed at the same place is this
    // program's path now, for autostart and for starting it again.
    std::filesystem::path installed = text.substr(0, text.size() - removed_marker.size());
    struct stat info {};
    if (::stat(installed.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return installed;
    return std::nullopt;
}

}  // namespace quendrel
