/*
 * Decides which user the process acts for and names users and groups for it. When the real user is
 * root, acting_user_id takes the user from PKEXEC_UID if that holds a whole number, and
 * works_for_another_user and this_process_identity build on that answer. group_has_other_members
 * asks the group database first, then the account list.
 */
#include "platform/ownership.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace quendrel {
namespace {
// Only a whole decimal number that fits unsigned passes: "1000" does, while "", "1000x" and "-1"
// fail.
bool parse_uid(const char* text, unsigned& uid) {
    if (text == nullptr || *text == '\0') return false;
    const char* end = text + std::strlen(text);
    auto [rest, error] = std::from_chars(text, end, uid);
    return error == std::errc() && rest == end;
}
}  // namespace

unsigned acting_user_id() {
    unsigned invoking = 0;
    // Any process whose real user is not root, or an unreadable PKEXEC_UID, keeps its real user.
    if (::getuid() == 0 && parse_uid(std::getenv("PKEXEC_UID"), invoking)) return invoking;
    return ::getuid();
}

bool works_for_another_user() { return ::getuid() == 0 && acting_user_id() != 0; }

unsigned effective_user_id() { return ::geteuid(); }

bool may_give_files_away() { return ::geteuid() == 0; }

ActingIdentity this_process_identity() { return {acting_user_id(), may_give_files_away()}; }

// A user counts as another member when it is neither `user` nor root.
bool group_has_other_members(std::uint32_t group, unsigned user) {
    const auto other = [user](uid_t uid) { return uid != user && uid != 0; };
    if (const struct group* found = ::getgrgid(group); found != nullptr) {
        for (char** member = found->gr_mem; *member != nullptr; ++member) {
            const passwd* account = ::getpwnam(*member);
            // A listed member name with no account counts as another member, since who it is
            // cannot be told.
            if (account == nullptr || other(account->pw_uid)) return true;
        }
    }
    ::setpwent();
    // Also checks the accounts that have this group as their primary group, which the group's
    // member list may not name.
    bool found_other = false;
    while (const passwd* account = ::getpwent()) {
        if (account->pw_gid == group && other(account->pw_uid)) {
            found_other = true;
            break;
        }
    }
    ::endpwent();
    return found_other;
}

std::string group_name(std::uint32_t group) {
    const struct group* found = ::getgrgid(group);
    // With no entry, the number itself is given as text, for example "1005".
    return found != nullptr ? std::string(found->gr_name) : std::to_string(group);
}

std::string user_name(std::uint32_t user) {
    const passwd* found = ::getpwuid(user);
    return found != nullptr ? std::string(found->pw_name) : std::to_string(user);
}

}  // namespace quendrel
