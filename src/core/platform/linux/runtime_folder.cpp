#include "platform/runtime_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/file_ops.h"
#include "platform/linux/core/descriptors.h"
#include "platform/make_folders.h"
#include "platform/ownership.h"
#include "platform/user_folders.h"

namespace quendrel {
namespace {

std::string host_name() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return name;
}

// Without a session's runtime folder that is the user's own, one in the user's home, where no other user
// can make it first. Named after the machine: a home shared by several machines holds one for each.
std::filesystem::path runtime_folder_path(const UserFolders& user) {
    if (auto base = session_runtime_folder(user)) return *base / "quendrel";
    const std::filesystem::path home = user.home();
    if (!home.is_absolute()) return {};
    return home / ".cache" / ("quendrel-runtime-" + host_name());
}

std::string folder_error(UiLanguage language, const std::filesystem::path& folder, const std::string& reason) {
    std::string german = "Laufzeitordner " + folder.string() + " kann nicht verwendet werden: " + reason;
    std::string english = "Could not use the runtime folder " + folder.string() + ": " + reason;
    return bilingual(language, german, english);
}

Result<std::filesystem::path> failed(UiLanguage language, const std::filesystem::path& folder, int code) {
    return Result<std::filesystem::path>::failure(folder_error(language, folder, std::strerror(code)));
}

Result<std::filesystem::path> not_the_users(UiLanguage language, const std::filesystem::path& folder) {
    return Result<std::filesystem::path>::failure(
        folder_error(language, folder, bilingual(language, "kein Ordner dieses Benutzers", "not a folder of this user")));
}

// A folder, not a link, owned by the acting user and closed to everyone else. A run for its own user
// mends permission bits that are too open (the folder is its own anyway), through the descriptor that
// was checked; a run for another user changes nothing of that user's and refuses it.
Result<std::filesystem::path> checked(UiLanguage language, const std::filesystem::path& folder) {
    if (folder.empty()) return not_the_users(language, folder);
    const Fd opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // A link or anything but a folder is not this user's folder; any other failure is told as it is.
    if (opened.get() < 0 && errno != ENOTDIR && errno != ELOOP) return failed(language, folder, errno);
    struct stat info {};
    if (opened.get() >= 0 && ::fstat(opened.get(), &info) != 0) return failed(language, folder, errno);
    if (opened.get() < 0 || info.st_uid != acting_user_id()) return not_the_users(language, folder);
    if ((info.st_mode & 077) == 0) return folder;
    if (works_for_another_user()) return not_the_users(language, folder);
    if (::fchmod(opened.get(), 0700) != 0) return failed(language, folder, errno);
    return folder;
}

}  // namespace

std::optional<std::filesystem::path> session_runtime_folder(const UserFolders& user) {
    auto base = user.xdg_folder("XDG_RUNTIME_DIR");
    struct stat info {};
    if (!base || ::lstat(base->c_str(), &info) != 0) return std::nullopt;
    if (!S_ISDIR(info.st_mode) || info.st_uid != acting_user_id() || (info.st_mode & 077) != 0) return std::nullopt;
    return *base;
}

Result<std::filesystem::path> runtime_folder(UiLanguage language, const UserFolders& user) {
    const std::filesystem::path folder = runtime_folder_path(user);
    if (folder.empty()) return not_the_users(language, folder);
    // Made as the file operations make folders: a run for another user gives each to its owner.
    const auto files = make_system_file_ops(works_for_another_user() ? CreatedEntryOwner::FolderOwner
                                                                     : CreatedEntryOwner::Process);
    if (auto made = make_folders(*files, folder, 0700); !made) return failed(language, folder, made.error().code);
    return checked(language, folder);
}

Result<std::filesystem::path> existing_runtime_folder(UiLanguage language, const UserFolders& user) {
    return checked(language, runtime_folder_path(user));
}

}  // namespace quendrel
