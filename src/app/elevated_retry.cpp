#include "app/elevated_retry.h"

#include "base/language_flag.h"
#include "platform/elevated.h"

namespace quendrel {

std::vector<std::string> elevated_retry_arguments(Id program, Id set, const std::filesystem::path& data_folder) {
    return {"--activate-id", std::to_string(program), std::to_string(set), "--data-dir", data_folder.string(),
            "--skip-edits",  "--elevated"};
}

std::string elevated_retry_question(const std::string& error) {
    return error + bilingual("\n\nMit Administratorrechten erneut versuchen?",
                             "\n\nRetry with administrator privileges?");
}

ElevatedStarter& elevated_starter() {
    static ElevatedStarter starter = start_elevated;
    return starter;
}

ElevatedRunner& elevated_runner() {
    static ElevatedRunner runner = run_elevated_and_wait;
    return runner;
}

}  // namespace quendrel
