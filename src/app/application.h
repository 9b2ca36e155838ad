#pragma once
// The program: the command-line mode when there are arguments, else the tray application, once per
// user session.

#include <string>
#include <vector>

namespace quendrel {

// `args` without the program path; `argv0` is the program as it was started.
int run_application(const std::string& argv0, const std::vector<std::string>& args);

}  // namespace quendrel
