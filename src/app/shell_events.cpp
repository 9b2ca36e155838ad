/*
 * Routes tray menu clicks, tray icon gestures, hotkey presses and requests from other instances
 * onto the UI thread. From there each goes to the settings window, help, quit or an interactive
 * set activation. Callbacks only post work. Handlers borrow the application state; when it is
 * busy, a reload retries later and a hotkey press is dropped.
 */
#include "app/shell_events.h"

#include "app/app_state.h"
#include "app/interactive_activation.h"
#include "app/late_error.h"
#include "app/refresh.h"
#include "app/reload.h"
#include "app/settings_window.h"
#include "app/ui_post.h"
#include "model/state_file.h"
#include "platform/bundled_documents.h"
#include "tray/menu_ids.h"

namespace quendrel {
namespace {

void open_help() {
    const CoreContext* core = core_of_the_record();
    if (!core) return;
    const std::string name = help_document_name();
    open_bundled_document(name, bundled_document(name), false, core->data_folder, show_late_error);
}

void reload_state() {
    AppStateBorrow app;
    if (!app) {
        // A busy state is retried after busy_retry_ms instead of blocking the UI thread.
        post_to_ui_later(busy_retry_ms, reload_state);
        return;
    }
    // An unreadable state.json leaves the state as it was; the refresh still runs.
    if (auto loaded = load_state(*app->core)) {
        take_reloaded_state(app->programs, app->state, app->status, std::move(loaded.value().state));
    }
    refresh_all(*app);
}

}  // namespace

void on_menu_event(const std::string& id) {
    post_to_ui([id] { on_menu_item(id); });
}

void on_menu_item(const std::string& id) {
    if (id == menu_id_open) {
        settings_window_control().show();
    } else if (id == menu_id_about) {
        settings_window_control().show();
        settings_window_control().show_about();
    } else if (id == menu_id_help) {
        open_help();
    } else if (id == menu_id_quit) {
        quit_event_loop();
    } else if (const auto ref = parse_activate_item_id(id)) {
        activate_set_interactive(ref->program, ref->set, BoxParent());
    }
}

void on_tray_icon_event(TrayIconEvent event) {
    if (event == TrayIconEvent::OpenGesture) post_to_ui([] { settings_window_control().show(); });
}

void on_hotkey_event(std::uint32_t id, HotkeyState state) {
    // Every hotkey state other than Released is posted.
    if (state == HotkeyState::Released) return;
    post_to_ui([id] { on_hotkey_pressed(id); });
}

void on_hotkey_pressed(std::uint32_t id) {
    AppStateBorrow app;
    // A press is dropped, not retried, while the state is busy or a hotkey is being recorded.
    if (!app || app->hotkey_capture) return;
    const auto owner = app->hotkey_registration.owners.find(id);
    if (owner == app->hotkey_registration.owners.end()) return;
    const SetRef ref = owner->second;
    // The borrow ends before activating: activation asks its questions through the application
    // state, and a busy state makes the edit question count as Cancel.
    app.release();
    activate_set_interactive(ref.program, ref.set, BoxParent());
}

void on_instance_event(InstanceEvent event) {
    if (event == InstanceEvent::Reload) {
        reload_state();
    } else {
        settings_window_control().show();
    }
}

}  // namespace quendrel
