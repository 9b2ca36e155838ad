/*
 * Pairs the trust refusal with a starter that runs the program elevated with the given arguments
 * and, when that run exits, reads its outcome and hands it to the caller's callback.
 */
#include "app/elevated_retry.h"

namespace quendrel {

Status<std::string> start_elevated_and_read(UiLanguage language, const std::vector<std::string>& arguments,
                                            ElevatedFinishedOutcome on_finished) {
    const auto program = program_root_alone_can_change();
    // Without the program path nothing starts; the fault becomes the failure text.
    if (!program) return Status<std::string>::failure(program_trust_fault_text(language, program.error()));
    return start_elevated(language, program.value(), arguments,
                          [language, on_finished = std::move(on_finished)](const Result<ElevatedExit>& exit) {
                              on_finished(read_elevated_outcome(language, exit));
                          });
}

ElevatedStarter real_elevated_starter() { return {program_trust_refusal, start_elevated_and_read}; }

}  // namespace quendrel
