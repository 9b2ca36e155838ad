#include "app/tray_application.h"

#include <QApplication>
#include <QIcon>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/app.h"
#include "app/app_state.h"
#include "app/application.h"
#include "app/language_setting.h"
#include "app/legacy_names.h"
#include "app/settings_window_control.h"
#include "app/shell_events.h"
#include "app/start_settling.h"
#include "app/ui_post.h"
#include "base/ui_language.h"
#include "model/config_file.h"
#include "model/state_file.h"
#include "platform/display.h"
#include "platform/instance_events.h"
#include "platform/message_boxes.h"
#include "platform/notification_area.h"
#include "platform/program_icon.h"
#include "tray/tray_menu.h"

namespace quendrel {
namespace {

// Errors before the tray exists end the program with a box of their own.
int fail_with_box(MessageBoxes& boxes, const std::string& text) {
    std::cerr << text << std::endl;
    show_error(boxes, BoxParent(), text);
    return tray_start_failed;
}

// At login the panel starts together with the autostart entries and may come up after the program.
constexpr std::chrono::seconds notification_area_wait{60};

HotkeyRegistration start_hotkeys(AppContext& context) {
    HotkeyRegistration registration;
    registration.facility =
        create_global_hotkeys([&context](std::uint32_t id, HotkeyState state) { on_hotkey_event(context, id, state); });
    return registration;
}

// The channels for Show and Reload from other processes, open before the long steps of the start (the
// wait for the panel above all): a second start meanwhile is heard once the tray is up.
std::optional<InstanceEventChannels> open_instance_event_channels(const std::filesystem::path& runtime_folder) {
    auto opened = InstanceEventChannels::open(runtime_folder);
    if (!opened) {
        std::cerr << opened.error() << std::endl;
        return std::nullopt;
    }
    return std::move(opened.value());
}

// Show and Reload from other processes, while the returned listener lives.
std::unique_ptr<InstanceEventListener> listen_for_instance_events(AppContext& context,
                                                                  std::optional<InstanceEventChannels> channels) {
    if (!channels) return nullptr;
    auto started = InstanceEventListener::start(std::move(*channels), [&context](InstanceEvent event) {
        context.posts.post([&context, event] { on_instance_event(context, event); });
    });
    if (!started) {
        std::cerr << started.error() << std::endl;
        return nullptr;
    }
    return std::move(started.value());
}

Result<AppState> build_app_state(AppContext& context, const LoadedConfig& config, State state,
                                 std::optional<AppStatus> status, const TrayObserver& tray_observer) {
    AppState app;
    app.hotkey_registration = start_hotkeys(context);
    app.version = config.config.version;
    app.next_id = config.config.next_id;
    app.language = config.config.language;
    app.programs = config.config.programs;
    app.state = std::move(state);
    app.hotkey_conflicts = register_hotkeys(app.hotkey_registration, app.programs);
    (void)wait_for_notification_area(notification_area_wait);
    auto tray = TrayIcon::create(
        context.core.language(), program_icon(), tray_tooltip_text(app.programs, app.state),
        build_tray_menu(context.core.language(), app.programs, app.state, app.hotkey_conflicts),
        [&context](const std::string& id) { on_menu_event(context, id); },
        [&context](TrayIconEvent event) { on_tray_icon_event(context, event); }, tray_observer);
    if (!tray) {
        return Result<AppState>::failure(bilingual(context.core.language(), "Tray-Icon konnte nicht erstellt werden: ",
                                                   "Could not create tray icon: ") +
                                         tray.error());
    }
    app.tray_icon = std::move(tray.value());
    app.status = status.value_or(AppStatus::success(bilingual(context.core.language(), "Bereit", "Ready")));
    return app;
}

std::string event_loop_error_text(UiLanguage language, const std::string& reason) {
    return bilingual(language, "Fehler in der Ereignisschleife: ", "Event loop error: ") + reason;
}

}  // namespace

// The App's toolkit, then everything built on it; the App tears them down in the reverse order, so
// every Qt object of the run is gone before the QApplication.
int run_tray_with_window(const CoreContext& core, const std::string& argv0, const TrayInstance& instance,
                         SettingsWindowControl& window, MessageBoxes& boxes, const TrayObserver& tray_observer) {
    // Without a display there is no tray to live in and no box to say so: the text goes to stderr.
    if (const auto no_display = display_unreachable_reason(core.language())) {
        std::cerr << bilingual(core.language(),
                               "Quendrel kann nicht im Infobereich starten: ", "Quendrel cannot start in the tray: ")
                  << *no_display << std::endl;
        return tray_start_failed;
    }
    App tray(core, argv0, window, boxes);
    if (instance.error) return fail_with_box(boxes, *instance.error);
    auto channels = open_instance_event_channels(instance.runtime_folder);

    // Before anything is read, what an interrupted switch left is settled, unless another process
    // switches now: then the tray comes up at once and settles once the lock is free.
    const bool lock_free = switch_lock_free(core, std::chrono::milliseconds(0));
    const StartSettling settled = lock_free ? settle_at(tray.context().desk) : StartSettling{};
    auto config = load_config(core);
    if (!config) return fail_with_box(boxes, config.error());
    apply_language_setting(core, config.value().config.language);
    migrate_legacy_names(core, config.value().config.programs);
    auto state = load_state(core);
    if (!state) return fail_with_box(boxes, state.error());
    auto app = build_app_state(tray.context(), config.value(), state.value().state, settled.status, tray_observer);
    if (!app) return fail_with_box(boxes, app.error());
    const bool no_programs = app.value().programs.empty();
    tray.state().install(std::move(app.value()));
    const auto listener = listen_for_instance_events(tray.context(), std::move(channels));
    std::optional<SettlingOnceFree> settling;
    if (!lock_free) settling.emplace(tray.context());

    std::vector<std::string> warnings = settled.texts;
    warnings.insert(warnings.end(), config.value().warnings.begin(), config.value().warnings.end());
    if (state.value().warning) warnings.push_back(*state.value().warning);
    show_warnings(boxes, BoxParent(), warnings);
    if (no_programs) window.show(tray.context());

    const int code = QApplication::exec();
    // Every change was saved when it was made: a loop that ends with an error loses nothing, so the
    // run still counts as a success once the user has been told.
    if (code != 0) show_error(boxes, BoxParent(), event_loop_error_text(core.language(), std::to_string(code)));
    return 0;
}

}  // namespace quendrel
