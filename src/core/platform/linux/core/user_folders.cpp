/*
 * Collects the process environment's variables, and the home folder from the account entry of the
 * real user, into a UserFolders.
 */
#include "platform/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace quendrel {
namespace {

std::string account_home_folder() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit, and 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A failed lookup, a missing account or a missing home folder all give an empty string.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr)
        return {};
    return found->pw_dir;
}

}  // namespace

UserFolders user_folders_from_environment() {
    UserFolders folders;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::size_t equals = text.find('=');
        // An entry without "=", or one whose name would be empty, is skipped.
        if (equals == std::string_view::npos || equals == 0) continue;
        // The first of a name counts, as getenv finds it.
        folders.variables.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    folders.account_home = account_home_folder();
    return folders;
}

}  // namespace quendrel
