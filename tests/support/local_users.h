#pragma once
// Users that every Debian system has, for tests that run as root and play another user.

#include <sys/types.h>

namespace quendrel::testing {

inline constexpr uid_t nobody = 65534;   // an unprivileged user
inline constexpr gid_t nogroup = 65534;  // nobody's own group
inline constexpr uid_t other_user = 1;   // daemon: another local user

}  // namespace quendrel::testing
