#pragma once
// Repeating a switch that met denied access, with administrator rights. The elevated run hands its
// outcome back to whoever started it, which shows it as its own result.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/ui_language.h"
#include "base/result.h"
#include "model/records.h"
#include "platform/elevated.h"

namespace quendrel {

// "--activate-id P S --data-dir D --skip-edits --elevated", then "--session NAME=VALUE" for each of
// the session's folders: the elevated run switches without asking, works on the given data folder
// and uses exactly the folders of the session that started it.
std::vector<std::string> elevated_retry_arguments(Id program, Id set, const std::filesystem::path& data_folder,
                                                  const SessionFolders& session);

// "{error}\n\nRetry with administrator privileges?"
std::string elevated_retry_question(UiLanguage language, const std::string& error);

// What the elevated run did. `ran` is false when it never ran (the start failed or was refused).
struct ElevatedOutcome {
    bool ran = true;
    int exit_code = 0;
    std::optional<std::string> error;  // the failure's text, when it failed
    std::vector<std::string> notes;    // a success's notes

    bool operator==(const ElevatedOutcome&) const = default;
};

// The line an elevated run writes to its standard output as its last word. Bytes of its texts that are
// not UTF-8 come out as U+FFFD.
std::string elevated_outcome_report(const ElevatedOutcome& outcome);

// The outcome from how the elevated program ended. A run that left no report counts as a failed start,
// told in `language`.
ElevatedOutcome read_elevated_outcome(UiLanguage language, const Result<ElevatedExit>& exit);

// Runs the elevated run and waits for its outcome: the command line's way. Its entry point hands
// down the real one; tests hand down their own. A failed start is told in `language`.
using ElevatedRunner = std::function<ElevatedOutcome(UiLanguage language, const std::vector<std::string>& arguments)>;
ElevatedOutcome run_elevated_and_read(UiLanguage language, const std::vector<std::string>& arguments);  // the real one

// Starts the elevated run without waiting: the tray's way. A start that fails at once is returned;
// otherwise the outcome is handed to `on_finished` on the UI thread when the run has ended. A failed
// start is told in `language`.
using ElevatedStarter =
    std::function<Status<std::string>(UiLanguage language, const std::vector<std::string>& arguments,
                                      std::function<void(const ElevatedOutcome&)> on_finished)>;
// The real one; it needs the tray's event loop, so it is built with the tray, not into the command line.
Status<std::string> start_elevated_and_read(UiLanguage language, const std::vector<std::string>& arguments,
                                            std::function<void(const ElevatedOutcome&)> on_finished);

}  // namespace quendrel
