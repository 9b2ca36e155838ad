/*
 * Manages the settings window's lifetime. show_settings_window reuses the open window or builds
 * one, which wires its callbacks, stores it in the application state and fills it. Closing posts
 * release_closed_window, which drops the window and every dialog state only if that same window is
 * still the current one and still hidden. Callbacks hold the host weakly, so a pending release
 * never keeps a closed window alive.
 */
#include "settings_ui/window_lifetime.h"

#include <QQuickWindow>

#include "app/held_records.h"
#include "app/ui_post.h"
#include "base/ui_language.h"
#include "model/active_set.h"
#include "model/find_by_id.h"
#include "platform/free_memory.h"
#include "settings_ui/callback_wiring.h"
#include "settings_ui/hotkey_capture.h"
#include "settings_ui/selection.h"
#include "settings_ui/window_refresh.h"
#include "win/settings_window_host.h"
#include "win/window_hooks.h"

namespace quendrel {
namespace {

// After a close, when the window's last objects have been deleted.
constexpr int memory_return_delay_ms = 500;

void refresh_window_posted(AppContext& context) {
    AppStateBorrow app(context.state);
    if (app) refresh_window(context, *app);
}

// Refreshes later from the posted queue instead of inside the window's activation callback; the
// state is borrowed only when the post runs.
void post_window_refresh(AppContext& context) {
    context.posts.post([&context] { refresh_window_posted(context); });
}

// After a close: ends a recording, closes the dialogs and destroys the window. A window shown again
// before this ran stays.
void release_closed_window(AppContext& context, const std::weak_ptr<SettingsWindowHost>& closed) {
    // The host may already be gone, for example after a newer window replaced it and the old one
    // was destroyed; then there is nothing to release.
    const std::shared_ptr<SettingsWindowHost> host = closed.lock();
    if (!host) return;
    AppStateBorrow app(context.state);
    if (!app) {
        // If the state is borrowed elsewhere, the same release is retried after busy_retry_ms,
        // holding only the weak pointer.
        context.posts.post_later(busy_retry_ms, [&context, closed] { release_closed_window(context, closed); });
        return;
    }
    // A window that was replaced or shown again before this ran is left alone.
    if (app->settings_window != host || host->handle()->isVisible()) return;
    // The recording is ended while the window is still held, before the window and all dialog
    // state are cleared.
    end_hotkey_capture(context, *app);
    app->settings_window.reset();
    app->program_dialog = {};
    app->set_dialog = {};
    app->set_dialog_draft.clear();
    app->about_open = false;
    // The window's objects that Qt deletes later are gone by the time this runs.
    context.posts.post_later(memory_return_delay_ms, return_free_memory);
}

// Chooses the first program when none is selected, then that program's active set when no set is
// selected; an existing selection is kept.
void select_defaults(const Records& records, AppState& app) {
    const std::vector<Program>& programs = records.config.programs;
    if (!app.selected_program && !programs.empty()) app.selected_program = programs.front().id;
    if (app.selected_set || !app.selected_program) return;
    if (const Program* program = find_by_id(programs, *app.selected_program)) {
        app.selected_set = active_set_of(records.state, *program);
    }
}

// A new window with its callbacks and hooks, filled from the state; nothing when it cannot be built.
std::shared_ptr<SettingsWindowHost> build_window(AppContext& context) {
    auto built = settings_window_new();
    if (!built) {
        show_error(context.boxes, BoxParent(),
                   bilingual(context.core.language(), "Einstellungsfenster konnte nicht geöffnet werden: ",
                             "Could not open settings window: ") +
                       built.error());
        return nullptr;
    }
    std::shared_ptr<SettingsWindowHost> host = std::move(built).value();
    connect_callbacks(context, host);
    const std::weak_ptr<SettingsWindowHost> weak = host;
    // Closing only posts the release, so the window is not torn down inside its own close
    // handling; the weak pointer does not keep the host alive.
    WindowHooks::of(*host->handle()).set_close_callback([&context, weak] {
        context.posts.post([&context, weak] { release_closed_window(context, weak); });
    });
    AppStateBorrow app(context.state);
    // When the state is busy the new host is dropped and nothing is shown.
    if (!app) return nullptr;
    app->settings_window = host;
    select_defaults(context.records.current(), *app);
    refresh_window(context, *app);
    refresh_dialogs(context, *app);
    return host;
}

void bring_to_front(QWindow& window) {
    // Clears only the minimized flag, so a maximized window stays maximized when restored.
    window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.requestActivate();
}

}  // namespace

void show_settings_window(AppContext& context) {
    std::shared_ptr<SettingsWindowHost> host;
    {
        AppStateBorrow app(context.state);
        if (!app) return;
        host = app->settings_window;
    }
    if (!host) host = build_window(context);
    if (!host) return;
    QQuickWindow& window = *host->handle();
    // Set on each show, the activation callback refreshes the content every time the window is
    // activated.
    WindowHooks::of(window).set_activation_callback([&context] { post_window_refresh(context); });
    bring_to_front(window);
}

BoxParent settings_window_parent(const AppState& app) {
    return BoxParent(app.settings_window ? static_cast<QWindow*>(app.settings_window->handle()) : nullptr);
}

}  // namespace quendrel
