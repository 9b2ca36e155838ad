#pragma once
// Starting this program again with administrator rights (pkexec), and the elevated side's view of
// the session that asked for it.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "base/ui_language.h"
#include "platform/source_reader.h"
#include "platform/user_folders.h"

namespace quendrel {

// The text of a refused or failed elevated start.
std::string elevated_launch_failed_text(UiLanguage language);

// How the elevated program ended: its exit code and what it wrote to its standard output.
struct ElevatedExit {
    std::optional<int> exit_code;  // nothing when it did not end by itself (a signal ended it)
    std::string output;
};

// Runs pkexec with `program`, an absolute path, and `arguments` and waits for it. A refused
// authentication or a failed start is the error text above, in `language`.
Result<ElevatedExit> run_elevated_and_wait(UiLanguage language, const std::filesystem::path& program,
                                           const std::vector<std::string>& arguments);

// Starts the same without waiting (needs a running Qt event loop, so it is built with the tray, not
// into the command line). When the start fails at once the error is returned; otherwise
// `on_finished` runs on the UI thread when the elevated program has ended, with how it ended or the
// error text above.
using ElevatedFinished = std::function<void(const Result<ElevatedExit>& exit)>;
Status<std::string> start_elevated(UiLanguage language, const std::filesystem::path& program,
                                   const std::vector<std::string>& arguments, ElevatedFinished on_finished);

// The folders of this session an elevated run must use, as (variable, value), exactly as this run
// uses them: HOME always, each of XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME and XDG_CACHE_HOME
// that counts (absolute), and XDG_RUNTIME_DIR where it is the user's own private folder; each in its
// plain form (UserFolders::plain_path). What is left out means its default to both runs.
using SessionFolders = std::vector<std::pair<std::string, std::string>>;
SessionFolders session_folders(const UserFolders& user);

// Call first thing in an elevated run with the folders its starter passed. Each must be an absolute
// path in its plain form, as session_folders gives it; HOME and the runtime folder must exist; a
// folder that exists must be a folder of the user the run acts for. Returns the run's own folders (`own`, read from its environment) with exactly
// these in place: an XDG variable not passed is left out, so it means its default under HOME. The
// process's environment is left as it is. The error is worded in `language`.
Result<UserFolders> adopt_session(UiLanguage language, const SessionFolders& folders, UserFolders own);

// The data folder an elevated run was given: an absolute, plain path to an existing folder of the user
// it acts for, never one of another user's or root's. The refusal is worded for the user, in `language`.
Status<std::string> check_elevated_data_folder(UiLanguage language, const std::filesystem::path& folder);
// That refusal.
std::string unusable_data_folder_text(UiLanguage language, const std::filesystem::path& folder);

// How long an elevated run waits in all for the answers of the process that reads for it. An answer
// that nobody delays comes in well under a millisecond: a switch of thousands of versions spends a
// small part of it.
inline constexpr std::chrono::seconds source_reader_wait_budget{10};

// Starts what an elevated run reads its sources through, so that it can never read what the user it
// works for could not: a process of that user (its user and group ids and supplementary groups, never
// root's) that opens the sources it is asked for and hands the open files back. Call before any thread
// is started. Nothing when the run works for the user it runs as (`acting_user` is the process's
// effective user): its own rights are the user's. The user may stop that process, or let it answer
// slowly: the run waits for its answers no longer than `wait_budget` in all, however they are paced;
// once that is spent, the process is ended, and that read and every later one fails with ETIMEDOUT.
// The error text is worded for the user, in `language`.
Result<std::unique_ptr<SourceReader>> start_reading_as_acting_user(
    UiLanguage language, unsigned acting_user, std::chrono::milliseconds wait_budget = source_reader_wait_budget);

}  // namespace quendrel
