/*
 * Builds the arguments and question of an elevated retry, and the JSON report line that passes its
 * outcome back. The elevated run writes the report last; read_elevated_outcome takes the last
 * non-empty line of the captured output, and a missing or malformed report reads as a run that
 * never happened.
 */
#include "app/elevated_retry.h"

#include <nlohmann/json.hpp>
#include <sstream>

namespace quendrel {

std::vector<std::string> elevated_retry_arguments(Id program, Id set, const std::filesystem::path& data_folder,
                                                  const SessionFolders& session) {
    std::vector<std::string> arguments{"--activate-id", std::to_string(program), std::to_string(set), "--data-dir",
                                       data_folder.string(), "--skip-edits", "--elevated"};
    // Each session folder becomes its own --session NAME=VALUE pair.
    for (const auto& [name, value] : session) arguments.insert(arguments.end(), {"--session", name + "=" + value});
    return arguments;
}

std::string elevated_retry_question(UiLanguage language, const std::string& error) {
    return error + bilingual(language, "\n\nMit Administratorrechten erneut versuchen?",
                             "\n\nRetry with administrator privileges?");
}

std::string elevated_outcome_report(const ElevatedOutcome& outcome) {
    nlohmann::json report{{"exit_code", outcome.exit_code}, {"notes", outcome.notes}};
    if (outcome.error) report["error"] = *outcome.error;
    // A path in a message may hold bytes that are not UTF-8: they become U+FFFD, never an exception.
    return report.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

ElevatedOutcome read_elevated_outcome(UiLanguage language, const Result<ElevatedExit>& exit) {
    // A failed launch gives its own error; a launch that ran but left no usable report gives the
    // generic launch-failed text.
    const ElevatedOutcome not_run{false, 1, exit ? elevated_launch_failed_text(language) : exit.error(), {}};
    if (!exit) return not_run;
    // The report is the last line; anything before it is not ours to read.
    std::istringstream lines(exit.value().output);
    std::string line;
    std::string last;
    while (std::getline(lines, line)) {
        // Blank lines are skipped, so a trailing newline cannot hide the report.
        if (!line.empty()) last = line;
    }
    // Without exceptions, bad JSON parses to a discarded value, which the object check below
    // rejects.
    const auto report = nlohmann::json::parse(last, nullptr, false);
    if (!report.is_object() || !report.contains("exit_code") || !report["exit_code"].is_number_integer()) {
        return not_run;
    }
    ElevatedOutcome outcome;
    // The code is the process's own; the report's exit_code only has to be an integer.
    outcome.exit_code = exit.value().exit_code;
    if (report.contains("error") && report["error"].is_string()) outcome.error = report["error"].get<std::string>();
    if (report.contains("notes") && report["notes"].is_array()) {
        for (const auto& note : report["notes"])
            if (note.is_string()) outcome.notes.push_back(note.get<std::string>());
    }
    return outcome;
}

ElevatedOutcome run_elevated_and_read(UiLanguage language, const std::vector<std::string>& arguments) {
    return read_elevated_outcome(language, run_elevated_and_wait(language, arguments));
}

}  // namespace quendrel
