#include "platform/runtime_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/linux/core/descriptors.h"
#include "platform/ownership.h"

namespace quendrel {
namespace {

std::filesystem::path runtime_folder_path() {
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    if (base != nullptr && base[0] == '/') return std::filesystem::path(base) / "quendrel";
    return "/tmp/quendrel-" + std::to_string(acting_user_id());
}

std::string folder_error(UiLanguage language, const std::filesystem::path& folder, const std::string& reason) {
    std::string german = "Laufzeitordner " + folder.string() + " kann nicht verwendet werden: " + reason;
    std::string english = "Could not use the runtime folder " + folder.string() + ": " + reason;
    return bilingual(language, german, english);
}

Result<std::filesystem::path> failed(UiLanguage language, const std::filesystem::path& folder) {
    return Result<std::filesystem::path>::failure(folder_error(language, folder, std::strerror(errno)));
}

// A folder, not a link, owned by the acting user and closed to everyone else (mended when only the
// permission bits are wrong, since then it is ours anyway). Checked and mended through one descriptor,
// so that what is mended is what was checked. `made`: this run has just made it, for the user it acts
// for.
Result<std::filesystem::path> checked(UiLanguage language, const std::filesystem::path& folder, bool made) {
    const Fd opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // A link or anything but a folder is not this user's folder; any other failure is told as it is.
    if (opened.get() < 0 && errno != ENOTDIR && errno != ELOOP) return failed(language, folder);
    struct stat info {};
    if (opened.get() >= 0 && ::fstat(opened.get(), &info) != 0) return failed(language, folder);
    if (made && opened.get() >= 0 && info.st_uid == ::geteuid() && acting_user_id() != ::geteuid()) {
        if (::fchown(opened.get(), acting_user_id(), static_cast<gid_t>(-1)) != 0) return failed(language, folder);
        info.st_uid = acting_user_id();
    }
    if (opened.get() < 0 || info.st_uid != acting_user_id())
        return Result<std::filesystem::path>::failure(
            folder_error(language, folder,
                         bilingual(language, "kein Ordner dieses Benutzers", "not a folder of this user")));
    if ((info.st_mode & 077) != 0 && ::fchmod(opened.get(), 0700) != 0) return failed(language, folder);
    return folder;
}

}  // namespace

Result<std::filesystem::path> runtime_folder(UiLanguage language) {
    std::filesystem::path folder = runtime_folder_path();
    const bool made = ::mkdir(folder.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) return failed(language, folder);
    return checked(language, folder, made);
}

Result<std::filesystem::path> existing_runtime_folder(UiLanguage language) {
    return checked(language, runtime_folder_path(), false);
}

}  // namespace quendrel
