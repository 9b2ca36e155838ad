/*
 * Settles what an interrupted switch left, either at once through settle_at or, while another
 * process holds the switch lock, from SettlingOnceFree's thread, which looks at the lock until it
 * is free and then posts settle_and_tell to the UI thread. settle_and_tell settles, takes the
 * reloaded state.json into the records, refreshes the tray and shows what was settled.
 */
#include "app/start_settling.h"

#include "app/app_state.h"
#include "app/held_records.h"
#include "app/refresh.h"
#include "app/reload.h"
#include "app/ui_post.h"
#include "desk/switch_desk.h"
#include "model/state_file.h"
#include "platform/file_lock.h"
#include "platform/message_boxes.h"
#include "switcher/switch_session.h"

namespace quendrel {
namespace {

// How long the waiter looks at the lock before it looks whether it should stop.
constexpr std::chrono::milliseconds lock_look{200};

void settle_and_tell(AppContext& context) {
    AppStateBorrow app(context.state);
    // A busy application state is not waited for on the UI thread: the whole settling is posted
    // again after busy_retry_ms.
    if (!app) {
        context.posts.post_later(busy_retry_ms, [&context] { settle_and_tell(context); });
        return;
    }
    StartSettling settled = settle_at(context.desk);
    // The other process may have switched meanwhile, and the settling changes state.json too.
    if (auto loaded = load_state(context.core)) {
        Records records = context.records.current();
        take_reloaded_state(context.core.language(), records.config.programs, records.state, app->status,
                            std::move(loaded.value().state));
        context.records.replace(std::move(records));
        if (loaded.value().warning) settled.texts.push_back(*loaded.value().warning);
    }
    if (settled.status) app->status = *settled.status;
    refresh_all(context, *app);
    // The state is given back before the boxes go up, so it is not held while they are shown.
    app.release();
    show_warnings(context.boxes, BoxParent(), settled.texts);
}

}  // namespace

bool switch_lock_free(const CoreContext& core, std::chrono::milliseconds wait) {
    const auto locked = lock_file(core.data_folder / switch_lock_file_name, wait, core.files.created_entry_owner());
    // No result at all means the lock cannot be taken, which counts as free; a result without a
    // value means another process still holds it.
    return !locked || locked.value().has_value();
}

StartSettling settle_at(SwitchDesk& desk) {
    const SwitchReport report = desk.settle();
    // A failed settle reports what was settled followed by the errors, and takes its status from
    // the first error.
    if (!report.ok()) {
        std::vector<std::string> texts = report.settled;
        texts.insert(texts.end(), report.errors.begin(), report.errors.end());
        return {std::move(texts), AppStatus::failure(report.errors.front())};
    }
    // Nothing settled and no error leaves no text and no status; otherwise the status is the last
    // settled text.
    if (report.settled.empty()) return {};
    return {report.settled, AppStatus::success(report.settled.back())};
}

SettlingOnceFree::SettlingOnceFree(AppContext& context)
    : waiter_([&context](const std::stop_token& stop) {
          // Each look waits at most lock_look, so a stop request is seen within about 200 ms and
          // the jthread's join does not hang.
          while (!stop.stop_requested()) {
              if (switch_lock_free(context.core, lock_look)) {
                  context.posts.post([&context] { settle_and_tell(context); });
                  return;
              }
          }
      }) {}

}  // namespace quendrel
