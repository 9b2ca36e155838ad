/*
 * Starts the elevated run without waiting; when it ends, its exit is read into an outcome in the
 * same language and handed to on_finished.
 */
#include "app/elevated_retry.h"

namespace quendrel {

Status<std::string> start_elevated_and_read(UiLanguage language, const std::vector<std::string>& arguments,
                                            std::function<void(const ElevatedOutcome&)> on_finished) {
    return start_elevated(language, arguments,
                          [language, on_finished = std::move(on_finished)](const Result<ElevatedExit>& exit) {
                              on_finished(read_elevated_outcome(language, exit));
                          });
}

}  // namespace quendrel
