#include "platform/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/language_flag.h"
#include "platform/ownership.h"

namespace quendrel {
namespace {

std::filesystem::path runtime_folder_path() {
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    if (base != nullptr && base[0] == '/') return std::filesystem::path(base) / "quendrel";
    return "/tmp/quendrel-" + std::to_string(acting_user_id());
}

std::string folder_error(const std::filesystem::path& folder, const std::string& reason) {
    std::string german = "Laufzeitordner " + folder.string() + " kann nicht verwendet werden: " + reason;
    std::string english = "Could not use the runtime folder " + folder.string() + ": " + reason;
    return bilingual(german, english);
}

// A folder, not a link, owned by the acting user and closed to everyone else (mended when only the
// permission bits are wrong, since then it is ours anyway).
Result<std::filesystem::path> checked(const std::filesystem::path& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return Result<std::filesystem::path>::failure(folder_error(folder, std::strerror(errno)));
    if (!S_ISDIR(info.st_mode) || info.st_uid != acting_user_id())
        return Result<std::filesystem::path>::failure(
            folder_error(folder, bilingual("kein Ordner dieses Benutzers", "not a folder of this user")));
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return Result<std::filesystem::path>::failure(folder_error(folder, std::strerror(errno)));
    return folder;
}

}  // namespace

Result<std::filesystem::path> runtime_folder() {
    std::filesystem::path folder = runtime_folder_path();
    if (::mkdir(folder.c_str(), 0700) == 0) {
        // An elevated run makes it for the user it acts for.
        if (acting_user_id() != ::geteuid()) [[maybe_unused]] int ignored = ::lchown(folder.c_str(), acting_user_id(), -1);
    } else if (errno != EEXIST) {
        return Result<std::filesystem::path>::failure(folder_error(folder, std::strerror(errno)));
    }
    return checked(folder);
}

Result<std::filesystem::path> existing_runtime_folder() { return checked(runtime_folder_path()); }

}  // namespace quendrel
