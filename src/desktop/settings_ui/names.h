#pragma once
// Program and set names: stored without surrounding white space, and unique ignoring case, since the
// command line finds programs and sets by name ignoring case.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "base/result.h"
#include "base/ui_language.h"

namespace quendrel {

// The text without leading and trailing Unicode white space.
std::string trimmed_name(std::string_view text);

// Equal ignoring ASCII case, or else after full Unicode lower-casing: the command line's comparison.
bool names_equal(std::string_view a, std::string_view b);

// The trimmed name, or why it cannot name a program: empty, or another program's (not `except`'s).
Result<std::string> checked_program_name(UiLanguage language, const std::vector<Program>& programs,
                                         std::string_view text, std::optional<Id> except);

// The same for a set of `program`.
Result<std::string> checked_set_name(UiLanguage language, const Program& program, std::string_view text,
                                     std::optional<Id> except);

// `base` when no set of the program has that name, else the first free of "base 2", "base 3", ...
std::string unique_set_name(const Program& program, const std::string& base);

}  // namespace quendrel
