#pragma once
// The changes the settings window makes to a program record.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/records.h"
#include "platform/user_folders.h"

namespace quendrel {

// A program with no targets and one set, its Default set, named "Default" in every language.
Program new_program(Id id, Id default_set, std::string name);

// Removes the target and every set's version of it.
void remove_target(Program& program, Id target);

// One version per target that has a chosen path (expanded), in the program's target order, each
// path in its stored form.
std::vector<Alternative> versions_from_choices(const UserFolders& user, const std::vector<Target>& targets,
                                               const std::map<Id, std::filesystem::path>& chosen);

// Gives the set with `set_id` the name and, when `files` is given, those versions; appends a new set
// with that id when the program has none.
void store_set(Program& program, Id set_id, const std::string& name,
               const std::optional<std::vector<Alternative>>& files);

// Points the set's first version of the target at `stored_path`, or appends one.
void assign_version(Program& program, Id set_id, Id target, const std::string& stored_path);

}  // namespace quendrel
