#include "platform/executable.h"

#include <sys/stat.h>

#include <system_error>

#include "platform/linux/removed_file.h"

namespace quendrel {
namespace {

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
    const std::optional<std::string> before_removal = name_before_removal(text);
    if (is_running_file(path) || !before_removal) return path;
    // Replaced while running (a package upgrade): the program installed at the same place is this
    // program's path now, for autostart and for starting it again.
    const std::filesystem::path installed = *before_removal;
    struct stat info {};
    if (::stat(installed.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return installed;
    return std::nullopt;
}

}  // namespace quendrel
