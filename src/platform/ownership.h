#pragma once
// An elevated run works on the files of the user who asked for it: what it creates must belong to
// that user, not to root, or later normal runs fail on the user's own files. The file operations call
// give_to_folder_owner after each creation; it does nothing unless an elevated run switched it on.

#include <filesystem>

namespace quendrel {

// The user this run works for: under pkexec the user who asked (PKEXEC_UID), else the real user.
unsigned acting_user_id();

void set_give_created_entries_to_folder_owner(bool on);

// Gives the entry (never what a link points to) the owner and group of the folder it is in. Failures
// are ignored: the entry stays usable by the elevated run, only its owner is wrong.
void give_to_folder_owner(const std::filesystem::path& created);

}  // namespace quendrel
