#pragma once
// Environment values and the user's home folder.

#include <optional>
#include <string>

namespace quendrel {

// The variable's bytes as the environment holds them; nothing when it is not set.
std::optional<std::string> environment_value(const std::string& name);

// $HOME when set and not empty, else the home folder of the user in the password database;
// empty when neither is known.
std::string home_folder();

}  // namespace quendrel
