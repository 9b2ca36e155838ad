/*
 * Handles tray menu, tray icon, hotkey and instance events. Menu, icon and hotkey events are
 * posted rather than handled at once, and a handler that finds the record busy posts itself again
 * after busy_retry_ms. Every switch goes through activate_set_interactive.
 */
#include "app/shell_events.h"

#include "app/app_state.h"
#include "app/interactive_activation.h"
#include "app/late_error.h"
#include "app/refresh.h"
#include "app/reload.h"
#include "app/settings_window_control.h"
#include "app/ui_post.h"
#include "model/state_file.h"
#include "platform/bundled_documents.h"
#include "tray/menu_ids.h"

namespace quendrel {
namespace {

void open_help(AppContext& context) {
    const std::string name = help_document_name(context.core.language());
    // Errors from opening the document come after this returns, so they go to the late error box.
    open_bundled_document(context.core.files, context.core.language(), name, bundled_document(name), false, context.core.data_folder,
                          [&context](const std::string& text) { show_late_error(context, text); });
}

void reload_state(AppContext& context) {
    AppStateBorrow app(context.state);
    if (!app) {
        context.posts.post_later(busy_retry_ms, [&context] { reload_state(context); });
        return;
    }
    // An unreadable state.json leaves the state as it was; the refresh still runs.
    if (auto loaded = load_state(context.core)) {
        take_reloaded_state(context.core.language(), app->programs, app->state, app->status,
                            std::move(loaded.value().state));
    }
    refresh_all(context, *app);
}

}  // namespace

void on_menu_event(AppContext& context, const std::string& id) {
    // Posted, so the item's work, which may borrow the record and open boxes, runs from the event
    // loop rather than inside this callback.
    context.posts.post([&context, id] { on_menu_item(context, id); });
}

// An id that matches none of the branches does nothing.
void on_menu_item(AppContext& context, const std::string& id) {
    if (id == menu_id_open) {
        context.window.show(context);
    } else if (id == menu_id_about) {
        context.window.show(context);
        // The About view needs an open window, so the window is shown first.
        context.window.show_about(context);
    } else if (id == menu_id_help) {
        open_help(context);
    } else if (id == menu_id_quit) {
        context.posts.quit_event_loop();
    } else if (const auto ref = parse_activate_item_id(id)) {
        activate_set_interactive(context, ref->program, ref->set, BoxParent());
    }
}

void on_tray_icon_event(AppContext& context, TrayIconEvent event) {
    if (event == TrayIconEvent::OpenGesture) context.posts.post([&context] { context.window.show(context); });
}

void on_hotkey_event(AppContext& context, std::uint32_t id, HotkeyState state) {
    // Only the press activates; a release is dropped, so one press switches once.
    if (state == HotkeyState::Released) return;
    context.posts.post([&context, id] { on_hotkey_pressed(context, id); });
}

void on_hotkey_pressed(AppContext& context, std::uint32_t id) {
    AppStateBorrow app(context.state);
    if (!app) {
        // Pressed while the record is busy: taken again a moment later, never dropped.
        context.posts.post_later(busy_retry_ms, [&context, id] { on_hotkey_pressed(context, id); });
        return;
    }
    // While a hotkey is being recorded, pressing one does not switch.
    if (app->hotkey_capture) return;
    const auto owner = app->hotkey_registration.owners.find(id);
    // An id with no registered owner does nothing.
    if (owner == app->hotkey_registration.owners.end()) return;
    const SetRef ref = owner->second;
    // The record is given back before activation, which borrows it again and may open boxes.
    app.release();
    activate_set_interactive(context, ref.program, ref.set, BoxParent());
}

void on_instance_event(AppContext& context, InstanceEvent event) {
    // Any event other than Reload shows the settings window.
    if (event == InstanceEvent::Reload) {
        reload_state(context);
    } else {
        context.window.show(context);
    }
}

}  // namespace quendrel
