#pragma once
// Repeating a switch that met denied access, with administrator rights. The retry is offered only for
// a program that root alone can change, and the elevated run hands its outcome back to whoever
// started it, which shows it as its own result.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/ui_language.h"
#include "base/result.h"
#include "desk/switch_report.h"
#include "model/records.h"
#include "platform/core_context.h"
#include "platform/elevated.h"
#include "platform/program_trust.h"

namespace quendrel {

// "--activate-id P S --data-dir D --skip-edits --elevated", then "--session NAME=VALUE" for each of
// the session's folders: the elevated run switches without asking, works on the given data folder
// and uses exactly the folders of the session that started it.
std::vector<std::string> elevated_retry_arguments(Id program, Id set, const std::filesystem::path& data_folder,
                                                  const SessionFolders& session);
// The same for a retry from `core`'s run: its data folder as the folder it leads to (absolute, every
// link resolved: the retry's current folder is not this run's), and its session's folders as it uses
// them.
std::vector<std::string> elevated_retry_arguments(const CoreContext& core, Id program, Id set);

// "{error}\n\nRetry with administrator privileges?"
std::string elevated_retry_question(UiLanguage language, const std::string& error);

// Why no retry is offered, worded for the user; nothing when it is offered.
using ElevatedRetryRefusal = std::function<std::optional<std::string>(UiLanguage language)>;
// The real one: root's rights go only to a program that root alone can change, still the file that
// runs now.
std::optional<std::string> program_trust_refusal(UiLanguage language);
// Why a program with `fault` is not started with administrator rights.
std::string program_trust_fault_text(UiLanguage language, const ProgramTrustFault& fault);
// The access-denied error, and in place of the retry question why no retry is offered.
std::string no_elevated_retry_text(const std::string& error, const std::string& refusal);

// What the elevated run did. `ran` is false when it never ran (the start failed or was refused).
struct ElevatedOutcome {
    bool ran = true;
    int exit_code = 0;
    std::optional<std::string> error;  // the failure's text, when it failed
    std::vector<std::string> notes;    // what it did besides, shown whether it switched or not
    // How it ended, as the desk reports the same end of a switch in the user's own run.
    DeskFailure failure = DeskFailure::None;

    // That end; a failure that came without one (the run never ran, or left no whole report) is a
    // refusal.
    DeskFailure kind() const { return error && failure == DeskFailure::None ? DeskFailure::Refused : failure; }

    bool operator==(const ElevatedOutcome&) const = default;
};

// The line an elevated run writes to its standard output as its last word: the outcome, how it ended
// and whether it switched. Bytes of its texts that are not UTF-8 come out as U+FFFD.
std::string elevated_outcome_report(const ElevatedOutcome& outcome);

// An elevated run reaches its data folder through a path of its own (`working`, "/proc/self/fd/N/."),
// which no user knows and which is gone once it ends: the outcome with every mention of it naming the
// folder as its starter gave it.
ElevatedOutcome with_data_folder_as_given(ElevatedOutcome outcome, const std::filesystem::path& working,
                                          const std::filesystem::path& given);

// The outcome from how the elevated program ended. It switched only when it exited with 0 and its
// report is whole and says so; a run that left no such report failed, and says so in `language`.
ElevatedOutcome read_elevated_outcome(UiLanguage language, const Result<ElevatedExit>& exit);

// The command line's way: whether the retry is offered, and the run, waited for. Its entry point hands
// down the real one; tests hand down their own.
struct ElevatedRunner {
    ElevatedRetryRefusal refusal;
    std::function<ElevatedOutcome(UiLanguage language, const std::vector<std::string>& arguments)> run;
};
// The real run: the program that runs now, if root alone can change it still. A failed start is told
// in `language`.
ElevatedOutcome run_elevated_and_read(UiLanguage language, const std::vector<std::string>& arguments);
ElevatedRunner real_elevated_runner();

// The tray's way: whether the retry is offered, and a start that does not wait. A start that fails at
// once is returned; otherwise the outcome is handed to `on_finished` on the UI thread when the run has
// ended. A failed start is told in `language`.
using ElevatedFinishedOutcome = std::function<void(const ElevatedOutcome&)>;
struct ElevatedStarter {
    ElevatedRetryRefusal refusal;
    std::function<Status<std::string>(UiLanguage language, const std::vector<std::string>& arguments,
                                      ElevatedFinishedOutcome on_finished)>
        start;
};
// The real start; it needs the tray's event loop, so it is built with the tray, not into the command
// line.
Status<std::string> start_elevated_and_read(UiLanguage language, const std::vector<std::string>& arguments,
                                            ElevatedFinishedOutcome on_finished);
ElevatedStarter real_elevated_starter();

}  // namespace quendrel
