#pragma once
// Finding the program and the set that a command line names.

#include <string_view>
#include <vector>

#include "app/command_line_args.h"
#include "model/records.h"

namespace quendrel {

// Equal ignoring ASCII case, or else equal after full Unicode lower-casing of both.
bool names_match(std::string_view typed, std::string_view name);

// The first match in configuration order, or nullptr.
const Program* find_program(const std::vector<Program>& programs, ActivateBy by, std::string_view typed);
const ConfigSet* find_set(const Program& program, ActivateBy by, std::string_view typed);

}  // namespace quendrel
