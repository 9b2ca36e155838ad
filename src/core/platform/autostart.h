#pragma once
// Start at login: an XDG autostart entry Quendrel.desktop in the user's config folder's autostart
// folder ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart) whose Exec line is this program's
// quoted path.

#include <optional>
#include <string>

#include "base/ui_language.h"
#include "base/result.h"
#include "platform/file_ops.h"
#include "platform/user_folders.h"

namespace quendrel {

// The running program's path as the Exec value of its entry names it (in double quotes, with the Exec
// key's escapes); nothing when the path is unknown or no entry can hold it.
std::optional<std::string> quoted_exe_path();

// Enable writes the entry (replacing it safely), disable removes it; disabling a missing entry
// succeeds. Errors: "Executable path unknown.", a path no entry can hold (control characters, not
// UTF-8), or "Could not change autostart setting (error {})." with the system's error number, in
// `language`. Both act through `files` inside the autostart folder
// as it was when opened.
Status<std::string> set_autostart(FileOps& files, const UserFolders& user, UiLanguage language, bool enable);

// True only when the entry, read through `files`, is a file, its Exec value names this very program
// exactly, and neither Hidden nor X-GNOME-Autostart-enabled switches it off: read as session managers
// read it (platform/linux/desktop_entry.h).
bool autostart_enabled(FileOps& files, const UserFolders& user);

// An entry left by the program's earlier name (Brisvane.desktop) is replaced by the current one: the
// new entry is written first and the old one removed only when that worked, both in the folder the old
// one was found in. The user's choice comes along: an old entry switched off (Hidden,
// X-GNOME-Autostart-enabled) gives a new one switched off the same way; one that cannot be read stays
// as it is. Nothing when absent.
void migrate_legacy_autostart(FileOps& files, const UserFolders& user);

}  // namespace quendrel
