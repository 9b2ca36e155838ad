#pragma once
// The program: the command-line mode when there are arguments, else the tray application, once per
// user session.

#include <string>
#include <vector>

namespace quendrel {

// The tray application's exit code when it could not start: no display to reach, a data file that
// cannot be read, no notification area. Quitting from the tray menu gives 0.
constexpr int tray_start_failed = 1;

// `args` without the program path; `argv0` is the program as it was started. The tray application and
// its settings window come from the display library.
int run_application(const std::string& argv0, const std::vector<std::string>& args);

}  // namespace quendrel
