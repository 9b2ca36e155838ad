/*
 * Records the keys for one set's hotkey and saves them. start_hotkey_capture releases the global
 * hotkeys, stores the selected set in app.hotkey_capture and starts the window hooks, whose
 * callback posts each key to on_captured_key. That function clears the target first, then acts on
 * the key: Cancel registers the hotkeys again, Clear saves no hotkey, and a combination becomes
 * canonical text that save_set_hotkey saves. save_set_hotkey refuses keys another set already
 * holds, writes the records, registers all hotkeys, and rolls back when registration refuses the
 * new keys. Every path out of a capture registers the released hotkeys again.
 */
#include "settings_ui/hotkey_capture.h"

#include "app/held_records.h"
#include "app/save_and_refresh.h"
#include "app/ui_post.h"
#include "base/ui_language.h"
#include "model/find_by_id.h"
#include "settings_ui/saving.h"
#include "settings_ui/selection.h"
#include "settings_ui/window_lifetime.h"
#include "settings_ui/window_refresh.h"
#include "tray/hotkey_text.h"
#include "tray/tray_menu.h"
#include "win/settings_window_host.h"
#include "win/window_hooks.h"

namespace quendrel {
namespace {

// Null while there is no settings window or it has no native handle yet; callers then skip the
// hooks.
WindowHooks* hooks_of(const AppState& app) {
    if (!app.settings_window || app.settings_window->handle() == nullptr) return nullptr;
    return &WindowHooks::of(*app.settings_window->handle());
}

void stop_reading_keys(const AppState& app) {
    if (WindowHooks* hooks = hooks_of(app)) hooks->end_capture();
}

std::string unsupported_key_text(UiLanguage language) {
    return bilingual(language, "Diese Taste wird nicht unterstützt. Möglich sind A–Z, 0–9, F1–F24 und Num0–Num9.",
                     "This key is not supported. Allowed keys are A–Z, 0–9, F1–F24 and Num0–Num9.");
}

// The canonical hotkey text of a recorded combination, or the error to show.
Result<std::string> hotkey_text_of(UiLanguage language, const CapturedKey& key) {
    // The modifier flags go in the order ctrl, alt, shift, win. A key that hotkey_of_keys turns
    // down gives the unsupported-key text.
    const auto hotkey = hotkey_of_keys({key.ctrl, key.alt, key.shift, key.win}, key.key);
    if (!hotkey) return Result<std::string>::failure(unsupported_key_text(language));
    return hotkey->text;
}

// What a recorded key leads to: the messages of saving, or one error.
Result<std::vector<std::string>> apply_captured_key(AppContext& context, AppState& app, SetRef target,
                                                    const CapturedKey& key) {
    using Outcome = Result<std::vector<std::string>>;
    // Cancel and a rejected combination register the released hotkeys again here; Clear and a
    // valid combination leave that to save_set_hotkey, which registers them on each of its paths.
    switch (key.kind) {
        case CapturedKey::Kind::Cancel:
            register_hotkeys_again(context, app);
            return std::vector<std::string>{};
        case CapturedKey::Kind::Clear:
            return save_set_hotkey(context, app, target.program, target.set, std::nullopt);
        case CapturedKey::Kind::Combination: break;
    }
    const auto text = hotkey_text_of(context.core.language(), key);
    if (!text) {
        register_hotkeys_again(context, app);
        return Outcome::failure(text.error());
    }
    return save_set_hotkey(context, app, target.program, target.set, text.value());
}

// The set other than `except` whose hotkey is exactly `text`, with its program.
std::optional<std::pair<const Program*, const ConfigSet*>> holder_of(const std::vector<Program>& programs,
                                                                    const std::string& text, Id except) {
    // The first match in program order, then set order. `except` keeps a set from clashing with
    // its own hotkey, so saving the same keys again passes.
    for (const Program& program : programs) {
        for (const ConfigSet& set : program.sets) {
            if (set.id != except && set.hotkey == text) return std::pair{&program, &set};
        }
    }
    return std::nullopt;
}

}  // namespace

void register_hotkeys_again(AppContext& context, AppState& app) {
    const Records& records = context.records.current();
    // Registers the hotkeys of every program from the current records; the tray menu is updated
    // only when a tray icon exists.
    app.hotkey_conflicts = register_hotkeys(app.hotkey_registration, records.config.programs);
    if (!app.tray_icon) return;
    update_tray(context.core.language(), *app.tray_icon, records.config.programs, records.state, app.hotkey_conflicts);
}

void start_hotkey_capture(AppContext& context) {
    AppStateBorrow app(context.state);
    if (!app) return;
    const auto target = selected_program_and_set(context.records.current(), *app);
    WindowHooks* hooks = hooks_of(*app);
    if (!target || hooks == nullptr) return;
    // Released so the pressed keys reach the window instead of firing a set's hotkey.
    release_hotkeys(app->hotkey_registration);
    app->hotkey_capture = *target;
    // Ends any capture still running, so only one key reader is active.
    hooks->end_capture();
    hooks->start_capture(
        [&context](CapturedKey key) { context.posts.post([&context, key] { on_captured_key(context, key); }); });
    refresh_window(context, *app);
}

void end_hotkey_capture(AppContext& context, AppState& app) {
    if (!app.hotkey_capture) return;
    // Cleared first, so a key posted before the hooks stop finds no target in on_captured_key and
    // is dropped.
    app.hotkey_capture.reset();
    stop_reading_keys(app);
    register_hotkeys_again(context, app);
}

void end_hotkey_capture_for_view(AppContext& context, AppState& app) {
    if (!app.hotkey_capture) return;
    // The window is redrawn only when a capture was actually running.
    end_hotkey_capture(context, app);
    refresh_window(context, app);
}

void on_captured_key(AppContext& context, CapturedKey key) {
    AppStateBorrow app(context.state);
    if (!app || !app->hotkey_capture) return;
    const SetRef target = *app->hotkey_capture;
    // Reset before the key is applied, so further keys posted from the same capture fail the check
    // above.
    app->hotkey_capture.reset();
    const auto outcome = apply_captured_key(context, *app, target, key);
    refresh_window(context, *app);
    const auto window = app->settings_window;  // kept for the box, even if the window closes meanwhile
    const BoxParent parent = settings_window_parent(*app);
    // A report is due on an error or when saving returned warnings; only then are the hooks
    // stopped here, before the box opens.
    const bool report = !outcome || !outcome.value().empty();
    if (report) stop_reading_keys(*app);
    // The borrowed state is given back before a box is shown, so it is not held while the box
    // waits for an answer.
    app.release();
    if (!outcome) {
        show_error(context.boxes, parent, outcome.error());
    } else {
        show_warnings(context.boxes, parent, outcome.value());
    }
}

Result<std::vector<std::string>> save_set_hotkey(AppContext& context, AppState& app, Id program_id, Id set_id,
                                                 std::optional<std::string> hotkey) {
    using Outcome = Result<std::vector<std::string>>;
    if (hotkey) {
        // Checked against the records as they are now, so a clash leaves them untouched.
        if (const auto holder = holder_of(context.records.current().config.programs, *hotkey, set_id)) {
            register_hotkeys_again(context, app);
            // For example, keys held by program “Editor”, set “Dark” give “<keys> is already
            // assigned to “Editor” / “Dark”.”
            const std::string shown = format_hotkey(context.core.language(), *hotkey);
            const std::string& program = holder->first->name;
            const std::string& set = holder->second->name;
            return Outcome::failure(bilingual(context.core.language(),
                                              shown + " ist bereits „" + program + "“ / „" + set + "“ zugewiesen.",
                                              shown + " is already assigned to “" + program + "” / “" + set + "”."));
        }
    }
    // A copy of the current records is edited, then replaces them as a whole.
    Records records = context.records.current();
    Program* program = find_by_id(records.config.programs, program_id);
    ConfigSet* set = program != nullptr ? find_by_id(program->sets, set_id) : nullptr;
    if (set == nullptr) {
        register_hotkeys_again(context, app);
        return Outcome::failure(
            bilingual(context.core.language(), "Configset nicht gefunden.", "Config set not found."));
    }
    const std::string name = set->name;
    // Kept so the old hotkey can be restored if registration refuses the new one.
    std::optional<std::string> old = set->hotkey;
    set->hotkey = hotkey;
    context.records.replace(records);
    // Registering every program's hotkeys shows whether the new keys are accepted; a refusal is
    // found by this set's id.
    app.hotkey_conflicts = register_hotkeys(app.hotkey_registration, records.config.programs);
    if (const auto refused = app.hotkey_conflicts.find(set_id); refused != app.hotkey_conflicts.end()) {
        const std::string error = conflict_text(context.core.language(), refused->second);
        // Rolls back: the old hotkey goes back into the records, which are replaced and saved
        // again. The save's own result is discarded, and only the refusal is returned.
        set->hotkey = std::move(old);
        context.records.replace(std::move(records));
        (void)save_and_refresh_everywhere(context, app);
        return Outcome::failure(error);
    }
    if (hotkey) {
        const std::string shown = format_hotkey(context.core.language(), *hotkey);
        app.status =
            AppStatus::success(bilingual(context.core.language(), "Hotkey " + shown + " für „" + name + "“ gespeichert",
                                         "Saved hotkey " + shown + " for “" + name + "”"));
    } else {
        app.status = AppStatus::success(bilingual(context.core.language(), "Hotkey von „" + name + "“ entfernt",
                                                  "Removed hotkey from “" + name + "”"));
    }
    // The status line is set before saving, and the outcome of save_and_report is what the caller
    // gets.
    return save_and_report(context, app);
}

}  // namespace quendrel
