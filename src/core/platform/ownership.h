#pragma once
// An elevated run works on the files of the user who asked for it: what it creates must belong to
// that user, not to root, or later normal runs fail on the user's own files. The elevated run's file
// operations give each entry they create to the owner of its folder.

#include <cstdint>
#include <string>

namespace quendrel {

// The user this run works for: under pkexec the user who asked (PKEXEC_UID), else the real user.
unsigned acting_user_id();

// Whether this process runs as root for another user (started elevated by pkexec): what it creates
// goes to the owner of the folder it is created in.
bool works_for_another_user();

// The user whose permissions this process has.
unsigned effective_user_id();

// Whether this process may give files to other users (it runs as root).
bool may_give_files_away();

// Whom a run acts for, settled by its entry point and carried in its context, so that the engine asks
// nothing of the process and a test can act for another user, or as root, without being one.
struct ActingIdentity {
    unsigned user = 0;                 // whose files the run works on, and whose folders it trusts
    bool may_give_files_away = false;  // what it creates may be given to others
};

// This process's: acting_user_id() and may_give_files_away().
ActingIdentity this_process_identity();

// Whether a user other than `user` and root belongs to the group (listed in it or with it as their
// primary group): such a user can write where the group can.
bool group_has_other_members(std::uint32_t group, unsigned user);

// The group's name, or its number when it has none.
std::string group_name(std::uint32_t group);

// The user's name, or its number when it has none.
std::string user_name(std::uint32_t user);

}  // namespace quendrel
