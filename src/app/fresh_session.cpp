/*
 * Waits for this process's earlier removal, opens the switch session, then rereads state.json into
 * the app record when the record can be borrowed.
 */
#include "app/fresh_session.h"

#include "app/app_state.h"
#include "model/state_file.h"

namespace quendrel {

Result<FreshSession> open_fresh_session(AppContext& context) {
    if (AppStateBorrow app(context.state); app) app->clearing.wait();
    auto opened = SwitchSession::open(context.core, interactive_switch_lock_wait);
    if (!opened) return Result<FreshSession>::failure(opened.error());
    std::vector<std::string> recovered = opened.value().recovered();
    FreshSession fresh{std::move(opened.value()), std::move(recovered)};
    AppStateBorrow app(context.state);
    if (!app) return fresh;
    if (auto loaded = load_state(context.core)) {
        app->state = std::move(loaded.value().state);
        if (loaded.value().warning) fresh.report.push_back(*loaded.value().warning);
    }
    // Only the last report line becomes the status; an unreadable state file leaves the record's
    // state as it was.
    if (!fresh.report.empty()) app->status = AppStatus::success(fresh.report.back());
    return fresh;
}

}  // namespace quendrel
