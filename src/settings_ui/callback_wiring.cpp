/*
 * Connects each action signal of the settings window to its handler function. with_context puts
 * the AppContext ahead of the signal's arguments. with_window also appends a BoxParent built from
 * the window handle; it locks a weak pointer to the host, so a call arriving after the host is
 * gone is dropped. Every connection is queued, so a handler runs from the event loop after the
 * emitting signal has returned, not inside it. The context is captured by reference and must
 * outlive the window's connections.
 */
#include "settings_ui/callback_wiring.h"

#include "app/app_context.h"
#include "settings_ui/hotkey_capture.h"
#include "settings_ui/mapping_handlers.h"
#include "settings_ui/option_handlers.h"
#include "settings_ui/original_handlers.h"
#include "settings_ui/program_handlers.h"
#include "settings_ui/selection_handlers.h"
#include "settings_ui/set_dialog_rows.h"
#include "settings_ui/set_dialog_saving.h"
#include "settings_ui/set_handlers.h"
#include "win/settings_window_host.h"

namespace quendrel {
namespace {

using WeakHost = std::weak_ptr<SettingsWindowHost>;

// Runs `handler` with the context ahead of the signal's arguments.
template <class Handler>
auto with_context(AppContext& context, Handler handler) {
    // The context is captured by reference and the handler by copy; each argument is taken by
    // value and passed on after the context.
    return [&context, handler](auto... arguments) { handler(context, arguments...); };
}

// The same, with the window as the parent of its boxes. The window is kept alive for the handler's
// length, even when it is closed while one of its boxes is open.
template <class Handler>
auto with_window(AppContext& context, WeakHost weak, Handler handler) {
    return [&context, weak = std::move(weak), handler](auto... arguments) {
        // The shared_ptr is held until the handler returns, so the host and the handle given as
        // parent stay valid through any box the handler opens.
        const std::shared_ptr<SettingsWindowHost> host = weak.lock();
        // Once the host is gone the call is dropped without a message.
        if (!host) return;
        handler(context, arguments..., BoxParent(static_cast<QWindow*>(host->handle())));
    };
}

// The window is the context object: its connections end when the window is destroyed, and queued
// calls run on the window's thread.
template <class Signal, class Handler>
void connect_queued(SettingsWindow& window, Signal signal, Handler handler) {
    QObject::connect(&window, signal, &window, handler, Qt::QueuedConnection);
}

}  // namespace

// host must not be null. Only weak pointers to it are captured, so the window's own connections do
// not keep its host alive.
void connect_callbacks(AppContext& context, const std::shared_ptr<SettingsWindowHost>& host) {
    SettingsWindow& w = host->window();
    const WeakHost weak = host;
    connect_queued(w, &SettingsWindow::select_program, with_context(context, select_program));
    connect_queued(w, &SettingsWindow::new_program, with_context(context, new_program));
    // Handlers whose signature ends in a BoxParent are wrapped with with_window; the rest get only
    // the context.
    connect_queued(w, &SettingsWindow::program_menu_action, with_window(context, weak, program_menu_action));
    // The signal's QString name is converted to std::string to fit the handler's parameter.
    connect_queued(w, &SettingsWindow::save_program_dialog,
                   with_window(context, weak, [](AppContext& c, const QString& name, const BoxParent& parent) {
                       save_program_dialog(c, name.toStdString(), parent);
                   }));
    connect_queued(w, &SettingsWindow::close_program_dialog, with_context(context, close_program_dialog));
    connect_queued(w, &SettingsWindow::add_original_file, with_window(context, weak, add_original_file));
    connect_queued(w, &SettingsWindow::add_original_folder, with_window(context, weak, add_original_folder));
    connect_queued(w, &SettingsWindow::open_original_file, with_context(context, open_original_file));
    connect_queued(w, &SettingsWindow::show_original_in_explorer, with_context(context, show_original_in_explorer));
    connect_queued(w, &SettingsWindow::remove_original_file, with_window(context, weak, remove_original_file));
    connect_queued(w, &SettingsWindow::select_set, with_context(context, select_set));
    connect_queued(w, &SettingsWindow::new_set, with_context(context, new_set));
    connect_queued(w, &SettingsWindow::edit_set, with_context(context, edit_set));
    connect_queued(w, &SettingsWindow::set_menu_action, with_window(context, weak, set_menu_action));
    connect_queued(w, &SettingsWindow::open_row_file, with_context(context, open_row_file));
    connect_queued(w, &SettingsWindow::choose_row_file, with_window(context, weak, choose_row_file));
    connect_queued(w, &SettingsWindow::copy_original_for_row, with_window(context, weak, copy_original_for_row));
    connect_queued(w, &SettingsWindow::reset_row_to_original, with_context(context, reset_row_to_original));
    connect_queued(w, &SettingsWindow::save_set_dialog,
                   with_window(context, weak, [](AppContext& c, const QString& name, const BoxParent& parent) {
                       save_set_dialog(c, name.toStdString(), parent);
                   }));
    connect_queued(w, &SettingsWindow::close_set_dialog, with_context(context, close_set_dialog));
    // The activate_set signal is routed to activate_shown_set.
    connect_queued(w, &SettingsWindow::activate_set, with_window(context, weak, activate_shown_set));
    connect_queued(w, &SettingsWindow::open_mapped_original, with_context(context, open_mapped_original));
    connect_queued(w, &SettingsWindow::show_mapped_original_in_explorer,
                   with_context(context, show_mapped_original_in_explorer));
    connect_queued(w, &SettingsWindow::open_set_version, with_context(context, open_set_version));
    connect_queued(w, &SettingsWindow::show_set_version_in_explorer,
                   with_context(context, show_set_version_in_explorer));
    connect_queued(w, &SettingsWindow::reassign_set_version, with_window(context, weak, reassign_set_version));
    connect_queued(w, &SettingsWindow::start_hotkey_capture, with_context(context, start_hotkey_capture));
    connect_queued(w, &SettingsWindow::cancel_hotkey_capture, with_context(context, cancel_hotkey_capture));
    connect_queued(w, &SettingsWindow::clear_hotkey, with_window(context, weak, clear_hotkey));
    connect_queued(w, &SettingsWindow::autostart_toggled, with_window(context, weak, autostart_toggled));
    connect_queued(w, &SettingsWindow::language_selected, with_window(context, weak, language_selected));
    connect_queued(w, &SettingsWindow::open_help, with_context(context, open_help));
    // The show_about signal is routed to show_about_dialog.
    connect_queued(w, &SettingsWindow::show_about, with_context(context, show_about_dialog));
    connect_queued(w, &SettingsWindow::close_about, with_context(context, close_about));
    // The QString address is converted to std::string for open_url.
    connect_queued(w, &SettingsWindow::open_url,
                   with_context(context, [](AppContext& c, const QString& url) { open_url(c, url.toStdString()); }));
    connect_queued(w, &SettingsWindow::open_license, with_context(context, open_license));
    connect_queued(w, &SettingsWindow::open_third_party_licenses, with_context(context, open_third_party_licenses));
    // The hotkey editor is on the first tab; another tab hides it.
    connect_queued(w, &SettingsWindow::program_tabChanged, with_context(context, program_tab_changed));
}

}  // namespace quendrel
