#include "settings_ui/callback_wiring.h"

#include <QGuiApplication>
#include <optional>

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
    return [&context, handler](auto... arguments) { handler(context, arguments...); };
}

// The same, with the window as the parent of its boxes. The window is kept alive for the handler's
// length, even when it is closed while one of its boxes is open.
template <class Handler>
auto with_window(AppContext& context, WeakHost weak, Handler handler) {
    return [&context, weak = std::move(weak), handler](auto... arguments) {
        const std::shared_ptr<SettingsWindowHost> host = weak.lock();
        if (!host) return;
        handler(context, arguments..., BoxParent(static_cast<QWindow*>(host->handle())));
    };
}

template <class Signal, class Handler>
void connect_queued(SettingsWindow& window, Signal signal, Handler handler) {
    QObject::connect(&window, signal, &window, handler, Qt::QueuedConnection);
}

// The part of the window a command comes from: the page, or one of the dialogs above it.
enum class From { Page, ProgramDialog, SetDialog, About };

// The part that takes commands now: the topmost open dialog (About above the set dialog above the
// program dialog, as the window stacks them), else the page; none while a modal window of the
// process, a message box or a file picker, is open.
std::optional<From> taking_commands(const SettingsWindow& window) {
    if (QGuiApplication::modalWindow() != nullptr) return std::nullopt;
    if (window.about_open()) return From::About;
    if (window.set_dialog_open()) return From::SetDialog;
    if (window.program_dialog_open()) return From::ProgramDialog;
    return From::Page;
}

// Connects a command of the window. A command given while its part of the window takes none is
// refused: the controls of the other parts refuse the pointer, the keyboard and assistive technology,
// and this is the second line behind them. One given in time runs queued, even when a box has opened
// since.
template <class Signal, class Handler>
void connect_command(SettingsWindow& window, From from, Signal signal, Handler handler) {
    QObject::connect(&window, signal, &window, [&window, from, handler](auto... arguments) {
        if (taking_commands(window) != from) return;
        QMetaObject::invokeMethod(
            &window, [handler, arguments...] { handler(arguments...); }, Qt::QueuedConnection);
    });
}

}  // namespace

void connect_callbacks(AppContext& context, const std::shared_ptr<SettingsWindowHost>& host) {
    SettingsWindow& w = host->window();
    const WeakHost weak = host;
    connect_command(w, From::Page, &SettingsWindow::select_program, with_context(context, select_program));
    connect_command(w, From::Page, &SettingsWindow::new_program, with_context(context, new_program));
    connect_command(w, From::Page, &SettingsWindow::program_menu_action,
                    with_window(context, weak, program_menu_action));
    connect_command(w, From::ProgramDialog, &SettingsWindow::save_program_dialog,
                    with_window(context, weak, [](AppContext& c, const QString& name, const BoxParent& parent) {
                        save_program_dialog(c, name.toStdString(), parent);
                    }));
    connect_command(w, From::ProgramDialog, &SettingsWindow::close_program_dialog,
                    with_context(context, close_program_dialog));
    connect_command(w, From::Page, &SettingsWindow::add_original_file, with_window(context, weak, add_original_file));
    connect_command(w, From::Page, &SettingsWindow::add_original_folder,
                    with_window(context, weak, add_original_folder));
    connect_command(w, From::Page, &SettingsWindow::open_original_file, with_context(context, open_original_file));
    connect_command(w, From::Page, &SettingsWindow::show_original_in_explorer,
                    with_context(context, show_original_in_explorer));
    connect_command(w, From::Page, &SettingsWindow::remove_original_file,
                    with_window(context, weak, remove_original_file));
    connect_command(w, From::Page, &SettingsWindow::select_set, with_context(context, select_set));
    connect_command(w, From::Page, &SettingsWindow::new_set, with_context(context, new_set));
    connect_command(w, From::Page, &SettingsWindow::edit_set, with_context(context, edit_set));
    connect_command(w, From::Page, &SettingsWindow::set_menu_action, with_window(context, weak, set_menu_action));
    connect_command(w, From::SetDialog, &SettingsWindow::open_row_file, with_context(context, open_row_file));
    connect_command(w, From::SetDialog, &SettingsWindow::choose_row_file, with_window(context, weak, choose_row_file));
    connect_command(w, From::SetDialog, &SettingsWindow::copy_original_for_row,
                    with_window(context, weak, copy_original_for_row));
    connect_command(w, From::SetDialog, &SettingsWindow::reset_row_to_original,
                    with_context(context, reset_row_to_original));
    connect_command(w, From::SetDialog, &SettingsWindow::save_set_dialog,
                    with_window(context, weak, [](AppContext& c, const QString& name, const BoxParent& parent) {
                        save_set_dialog(c, name.toStdString(), parent);
                    }));
    connect_command(w, From::SetDialog, &SettingsWindow::close_set_dialog, with_context(context, close_set_dialog));
    connect_command(w, From::Page, &SettingsWindow::activate_set, with_window(context, weak, activate_shown_set));
    connect_command(w, From::Page, &SettingsWindow::open_mapped_original, with_context(context, open_mapped_original));
    connect_command(w, From::Page, &SettingsWindow::show_mapped_original_in_explorer,
                    with_context(context, show_mapped_original_in_explorer));
    connect_command(w, From::Page, &SettingsWindow::open_set_version, with_context(context, open_set_version));
    connect_command(w, From::Page, &SettingsWindow::show_set_version_in_explorer,
                    with_context(context, show_set_version_in_explorer));
    connect_command(w, From::Page, &SettingsWindow::reassign_set_version,
                    with_window(context, weak, reassign_set_version));
    connect_command(w, From::Page, &SettingsWindow::start_hotkey_capture, with_context(context, start_hotkey_capture));
    connect_command(w, From::Page, &SettingsWindow::cancel_hotkey_capture,
                    with_context(context, cancel_hotkey_capture));
    connect_command(w, From::Page, &SettingsWindow::clear_hotkey, with_window(context, weak, clear_hotkey));
    connect_command(w, From::Page, &SettingsWindow::autostart_toggled, with_window(context, weak, autostart_toggled));
    connect_command(w, From::Page, &SettingsWindow::language_selected, with_window(context, weak, language_selected));
    connect_command(w, From::Page, &SettingsWindow::open_help, with_context(context, open_help));
    connect_command(w, From::Page, &SettingsWindow::show_about, with_context(context, show_about_dialog));
    connect_command(w, From::About, &SettingsWindow::close_about, with_context(context, close_about));
    connect_command(w, From::About, &SettingsWindow::open_url,
                    with_context(context, [](AppContext& c, const QString& url) { open_url(c, url.toStdString()); }));
    connect_command(w, From::About, &SettingsWindow::open_license, with_context(context, open_license));
    connect_command(w, From::About, &SettingsWindow::open_third_party_licenses,
                    with_context(context, open_third_party_licenses));
    // The hotkey editor is on the first tab; another tab hides it.
    connect_queued(w, &SettingsWindow::program_tabChanged, with_context(context, program_tab_changed));
}

}  // namespace quendrel
