#pragma once
// What both ways of starting the elevated run share: pkexec's arguments and its own exit codes.

#include <filesystem>
#include <string>
#include <vector>

namespace quendrel {

// `program`, an absolute path, followed by `arguments`, for pkexec.
std::vector<std::string> pkexec_arguments(const std::filesystem::path& program, const std::vector<std::string>& arguments);

// True for pkexec's own codes: the user dismissed the prompt (126), or was not authorised or it could
// not run (127).
bool pkexec_refused(int exit_code);

}  // namespace quendrel
