#include "settings_ui/program_change.h"

#include <memory>

#include "app/held_records.h"
#include "app/interactive_activation.h"
#include "app/refresh.h"
#include "app/shell_desk.h"
#include "app/ui_post.h"
#include "settings_ui/hotkey_capture.h"

namespace quendrel {
namespace {

struct Reported {
    SwitchReport report;
    std::function<void(AppContext& context, AppState& app)> done;
    bool offers_elevated_reset;
};

// The report in the record, then the boxes: what opening the session settled, the change's notes with
// what could not be saved, its failure or the offer. A record that is busy now takes the report a
// moment later: the change is made, and its outcome is never dropped.
void take_report(AppContext& context, std::shared_ptr<const Reported> reported, const BoxParent& parent) {
    AppStateBorrow app(context.state);
    if (!app) {
        context.posts.post_later(busy_retry_ms, [&context, reported] { take_report(context, reported, BoxParent()); });
        return;
    }
    const SwitchReport& report = reported->report;
    take_settled_status(*app, report);
    const bool changed = report.ok() || report.failure == DeskFailure::SaveFailed;
    if (changed) {
        reported->done(context, *app);
        if (report.failure == DeskFailure::SaveFailed) app->status = AppStatus::failure(report.errors.front());
        if (!app->hotkey_capture) register_hotkeys_again(context, *app);
    }
    refresh_all(context, *app);
    app.release();
    show_warnings(context.boxes, parent, report.settled);
    if (changed) {
        std::vector<std::string> shown = report.notes;
        if (!report.ok()) shown.insert(shown.end(), report.errors.begin(), report.errors.end());
        show_warnings(context.boxes, parent, shown);
    } else if (report.elevated && reported->offers_elevated_reset) {
        offer_elevated_retry(context, *report.elevated, parent);
    } else if (report.failure != DeskFailure::Cancelled) {
        show_error(context.boxes, parent, report.errors.front());
    }
}

}  // namespace

void change_at_desk(AppContext& context, const BoxParent& parent, WindowChange change) {
    if (!AppStateBorrow(context.state)) {
        // Asked for while the record is busy: asked for again a moment later, never dropped.
        context.posts.post_later(busy_retry_ms, [&context, change = std::move(change)]() mutable {
            change_at_desk(context, BoxParent(), std::move(change));
        });
        return;
    }
    BoxQuestions questions(context, parent);
    auto report =
        context.desk.change({with_fresh_state(context.core, context.records.current()), change.plan}, questions);
    take_report_records(context.records, report);
    take_report(context,
                std::make_shared<const Reported>(Reported{std::move(report), std::move(change.done),
                                                          change.offers_elevated_reset}),
                parent);
}

}  // namespace quendrel
