#pragma once
// The stored form of paths in config.json: a path under one of the user's known folders is kept as
// %NAME% followed by the rest, so that it survives a change of user name or folder layout.
//
// Known folders, in the order that breaks ties between equally long values:
//   XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME, XDG_CACHE_HOME, HOME.
// An XDG variable that is unset, empty or relative stands for its default under the home folder, both
// when storing and when expanding; HOME is the home folder (the password database's when HOME is
// unset). Each is taken in its plain form (UserFolders::plain_path), so no path gains a doubled "/".
// Every value comes from the user's folders the caller holds, never from the process's environment.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/user_folders.h"

namespace quendrel {

// Replaces every %NAME% whose variable has a valid UTF-8 value; anything else stays as written.
std::filesystem::path expand_path(const UserFolders& user, std::string_view stored);

// The same as plain text, for what holds many paths: a std::filesystem::path keeps a list of its
// parts besides its text.
std::string expand_path_text(const UserFolders& user, std::string_view stored);

// The path with the longest matching known folder replaced by its %NAME%; unchanged when none matches.
std::string contract_path(const UserFolders& user, const std::filesystem::path& path);

}  // namespace quendrel
