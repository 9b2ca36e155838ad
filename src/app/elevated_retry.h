#pragma once
// Repeating a switch that met denied access, with administrator rights, in a command-line run.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/records.h"
#include "base/result.h"

namespace quendrel {

// "--activate-id P S --data-dir D --skip-edits --elevated": the elevated run switches without asking
// and works on the given data folder.
std::vector<std::string> elevated_retry_arguments(Id program, Id set, const std::filesystem::path& data_folder);

// "{error}\n\nRetry with administrator privileges?"
std::string elevated_retry_question(const std::string& error);

// Starts the elevated run without waiting for it. A start that fails at once is returned; a refusal
// found later is handed to `on_refused` on the UI thread.
using ElevatedStarter = std::function<Status<std::string>(const std::vector<std::string>& arguments,
                                                          std::function<void(const std::string&)> on_refused)>;
ElevatedStarter& elevated_starter();  // the real one unless a test put another in place

// Runs the elevated run and waits for it: its exit code, or why it did not run.
using ElevatedRunner = std::function<Result<int>(const std::vector<std::string>& arguments)>;
ElevatedRunner& elevated_runner();  // the real one unless a test put another in place

}  // namespace quendrel
