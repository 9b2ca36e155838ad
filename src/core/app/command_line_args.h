#pragma once
// The command line's grammar: options anywhere, three positionals naming what to activate.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ui_language.h"

namespace quendrel {

enum class ActivateBy { Name, Id };

struct CommandLineRequest {
    ActivateBy by = ActivateBy::Name;
    std::string program;  // name or decimal id, as typed
    std::string set;
    bool skip_edits = false;
    bool elevated = false;
    std::optional<std::string> data_dir;
    // "--session NAME=VALUE": the starting session's folders, which an elevated run must use.
    std::vector<std::pair<std::string, std::string>> session;
    bool operator==(const CommandLineRequest&) const = default;
};

// Absent when the arguments do not fit the grammar.
std::optional<CommandLineRequest> parse_command_line(const std::vector<std::string>& args);

// The usage text in `language`, naming the program by its own file name.
std::string usage_text(UiLanguage language, std::string_view program_file_name);

}  // namespace quendrel
