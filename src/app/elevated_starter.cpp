#include "app/elevated_retry.h"

namespace quendrel {

ElevatedStarter& elevated_starter() {
    static ElevatedStarter starter = [](const std::vector<std::string>& arguments,
                                        std::function<void(const ElevatedOutcome&)> on_finished) {
        return start_elevated(arguments, [on_finished = std::move(on_finished)](const Result<ElevatedExit>& exit) {
            on_finished(read_elevated_outcome(exit));
        });
    };
    return starter;
}

}  // namespace quendrel
