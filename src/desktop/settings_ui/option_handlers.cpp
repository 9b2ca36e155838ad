/*
 * Handles the settings window's options, links and hotkey buttons. Each handler takes the state
 * borrow, and most return at once when it is busy. Handlers that show a box release the borrow
 * first and show the outcome afterwards. Documents and web addresses are opened by the desktop,
 * and a failure is reported later through show_late_error.
 */
#include "settings_ui/option_handlers.h"

#include "app/interactive_activation.h"
#include "app/language_setting.h"
#include "app/late_error.h"
#include "app/ui_post.h"
#include "base/ui_language.h"
#include "platform/autostart.h"
#include "platform/bundled_documents.h"
#include "platform/desktop_open.h"
#include "settings_ui/hotkey_capture.h"
#include "settings_ui/saving.h"
#include "settings_ui/selection.h"
#include "settings_ui/window_refresh.h"

namespace quendrel {
namespace {

// prefer_beside_exe is passed on to open_bundled_document; the help document passes false and both
// licence files pass true.
void open_document(AppContext& context, const std::string& name, bool prefer_beside_exe) {
    open_bundled_document(context.core.files, context.core.language(), name, bundled_document(name), prefer_beside_exe,
                          context.core.data_folder,
                          [&context](const std::string& text) { show_late_error(context, text); });
}

// Maps the language box's index: 1 is German, 2 is English, and any other index, 0 included, is
// Auto.
Language language_of(int index) {
    if (index == 1) return Language::De;
    if (index == 2) return Language::En;
    return Language::Auto;
}

// A failed save becomes an error text; a successful one becomes its save messages as warnings,
// which may be empty.
Outcome outcome_of(const Result<std::vector<std::string>>& saved) {
    if (!saved) return ErrorText{saved.error()};
    return Warnings{saved.value()};
}

void set_about_open(AppContext& context, bool open) {
    AppStateBorrow app(context.state);
    if (!app) return;
    // Opening the About view first ends a running hotkey recording; closing it does not touch the
    // recording.
    if (open) end_hotkey_capture_for_view(context.core, *app);
    app->about_open = open;
    refresh_dialogs(context.core, *app);
}

}  // namespace

void activate_shown_set(AppContext& context, const BoxParent& parent) {
    AppStateBorrow app(context.state);
    if (!app) {
        // Pressed while the record is busy: taken again a moment later, never dropped.
        context.posts.post_later(busy_retry_ms, [&context] { activate_shown_set(context, BoxParent()); });
        return;
    }
    // The selection is copied out and the borrow released before the interactive activation runs
    // with parent.
    const auto target = selected_program_and_set(*app);
    app.release();
    if (target) activate_set_interactive(context, target->program, target->set, parent);
}

void clear_hotkey(AppContext& context, const BoxParent& parent) {
    AppStateBorrow app(context.state);
    if (!app) return;
    const auto target = selected_program_and_set(*app);
    // Without a selected set the outcome is an error text and nothing is saved; passing nullopt to
    // save_set_hotkey removes the hotkey.
    const Outcome outcome =
        target ? outcome_of(save_set_hotkey(context, *app, target->program, target->set, std::nullopt))
               : ErrorText{bilingual(context.core.language(), "Kein Configset ausgewählt.", "No config set selected.")};
    app.release();
    show_result(context.boxes, parent, outcome);
}

void cancel_hotkey_capture(AppContext& context) {
    AppStateBorrow app(context.state);
    if (!app) return;
    end_hotkey_capture(context.core.language(), *app);
    refresh_window(context.core, *app);
}

void autostart_toggled(AppContext& context, bool enable, const BoxParent& parent) {
    AppStateBorrow app(context.state);
    if (!app) return;
    // The status changes only on success, but the window and dialogs are refreshed either way.
    const Status<std::string> changed =
        set_autostart(context.core.files, context.core.folders, context.core.language(), enable);
    if (changed) {
        app->status = AppStatus::success(
            enable ? bilingual(context.core.language(), "Autostart aktiviert", "Autostart enabled")
                   : bilingual(context.core.language(), "Autostart deaktiviert", "Autostart disabled"));
    }
    refresh_window(context.core, *app);
    refresh_dialogs(context.core, *app);
    app.release();
    // The error box opens only after the borrow is released.
    if (!changed) show_result(context.boxes, parent, ErrorText{changed.error()});
}

void language_selected(AppContext& context, int index, const BoxParent& parent) {
    AppStateBorrow app(context.state);
    if (!app) return;
    const Language language = language_of(index);
    // Choosing the current language again does nothing: no status change and no save.
    if (language == app->language) return;
    app->language = language;
    // Applied before the status is built, so the status text is chosen from
    // context.core.language() after the change.
    apply_language_setting(context.core, language);
    app->status = AppStatus::success(bilingual(context.core.language(), "Sprache geändert", "Language changed"));
    const std::vector<std::string> messages = save_and_report(context, *app);
    app.release();
    // The save messages are shown after release, as warnings.
    show_result(context.boxes, parent, Warnings{messages});
}

void open_help(AppContext& context) { open_document(context, help_document_name(context.core.language()), false); }
void open_license(AppContext& context) { open_document(context, "LICENSE.txt", true); }
void open_third_party_licenses(AppContext& context) { open_document(context, "THIRD-PARTY-LICENSES.txt", true); }

void show_about_dialog(AppContext& context) { set_about_open(context, true); }
void close_about(AppContext& context) { set_about_open(context, false); }

bool is_https_address(const std::string& url) { return url.starts_with("https://"); }

void open_url(AppContext& context, const std::string& url) {
    // Anything else is dropped without a message.
    if (is_https_address(url)) {
        open_web_address(url,
                         [&context, url] { show_late_error(context, not_opened_text(context.core.language(), url)); });
    }
}

}  // namespace quendrel
