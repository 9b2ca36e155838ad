#include "app/application.h"

#include <QApplication>
#include <QIcon>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/command_line_args.h"
#include "app/language_setting.h"
#include "app/legacy_names.h"
#include "app/settings_window.h"
#include "app/shell_events.h"
#include "app/tray_dump.h"
#include "app/ui_post.h"
#include "model/config_file.h"
#include "model/data_dir.h"
#include "base/language_flag.h"
#include "model/state_file.h"
#include "platform/elevated.h"
#include "platform/instance_events.h"
#include "platform/instance_lock.h"
#include "platform/message_boxes.h"
#include "platform/program_icon.h"
#include "platform/runtime_folder.h"
#include "switcher/switch_session.h"
#include "tray/tray_menu.h"

namespace quendrel {
namespace {

struct TrayStart {
    std::unique_ptr<QApplication> toolkit;
    std::filesystem::path runtime_folder;
};

// Errors before the tray exists end the program with a box of their own.
int fail_with_box(const std::string& text) {
    std::cerr << text << std::endl;
    show_error(BoxParent(), text);
    return 1;
}

std::unique_ptr<QApplication> start_toolkit(const std::string& argv0) {
    static std::string name = argv0;
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    auto toolkit = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    static QObject post_receiver;
    set_ui_post_receiver(&post_receiver);
    return toolkit;
}

HotkeyRegistration start_hotkeys() {
    HotkeyRegistration registration;
    registration.facility = create_global_hotkeys(on_hotkey_event);
    return registration;
}

// Show and Reload from other processes, for the life of the process.
void listen_for_instance_events(const std::filesystem::path& runtime_folder) {
    static std::unique_ptr<InstanceEventListener> listener;
    auto started = InstanceEventListener::start(runtime_folder, [](InstanceEvent event) {
        post_to_ui([event] { on_instance_event(event); });
    });
    if (started) {
        listener = std::move(started.value());
    } else {
        std::cerr << started.error() << std::endl;
    }
}

struct StartRecovery {
    std::vector<std::string> texts;
    std::optional<AppStatus> status;  // none: nothing to tell
};

// Before anything is read: finish or undo what an interrupted switch left, so that state.json
// agrees with the files.
StartRecovery recover_at_start() {
    StartRecovery recovery;
    const auto session = SwitchSession::open();
    if (!session) {
        recovery.texts = {session.error()};
        recovery.status = AppStatus::failure(session.error());
    } else if (!session.value().recovered().empty()) {
        recovery.texts = session.value().recovered();
        recovery.status = AppStatus::success(recovery.texts.back());
    }
    return recovery;
}

int run_tray_application(const std::string& argv0) {
    auto folder = runtime_folder();
    if (!folder) {
        auto toolkit = start_toolkit(argv0);
        return fail_with_box(folder.error());
    }
    const auto lock = acquire_instance_lock(folder.value());
    if (!lock) {
        auto toolkit = start_toolkit(argv0);
        return fail_with_box(lock.error());
    }
    if (lock.value() == InstanceLock::HeldByAnother) {
        (void)signal_instance_event(folder.value(), InstanceEvent::Show);
        return 0;
    }
    auto toolkit = start_toolkit(argv0);

    const StartRecovery recovery = recover_at_start();
    auto config = load_config();
    if (!config) return fail_with_box(config.error());
    apply_language_setting(config.value().config.language);
    migrate_legacy_names(config.value().config.programs);
    auto state = load_state();
    if (!state) return fail_with_box(state.error());

    AppState app;
    app.hotkey_registration = start_hotkeys();
    app.version = config.value().config.version;
    app.next_id = config.value().config.next_id;
    app.language = config.value().config.language;
    app.programs = std::move(config.value().config.programs);
    app.state = std::move(state.value().state);
    app.hotkey_conflicts = register_hotkeys(app.hotkey_registration, app.programs);
    auto tray = TrayIcon::create(program_icon(), tray_tooltip_text(app.programs, app.state),
                                 build_tray_menu(app.programs, app.state, app.hotkey_conflicts), on_menu_event,
                                 on_tray_icon_event);
    if (!tray) {
        return fail_with_box(bilingual("Tray-Icon konnte nicht erstellt werden: ", "Could not create tray icon: ") +
                             tray.error());
    }
    app.tray_icon = std::move(tray.value());
    app.status = recovery.status.value_or(AppStatus::success(bilingual("Bereit", "Ready")));
    dump_tray_if_asked(app);
    const bool no_programs = app.programs.empty();
    install_app_state(std::move(app));
    listen_for_instance_events(folder.value());

    std::vector<std::string> warnings = recovery.texts;
    warnings.insert(warnings.end(), config.value().warnings.begin(), config.value().warnings.end());
    if (state.value().warning) warnings.push_back(*state.value().warning);
    show_warnings(BoxParent(), warnings);
    if (no_programs) show_settings_window();

    const int code = QApplication::exec();
    if (code != 0) {
        show_error(BoxParent(), bilingual("Fehler in der Ereignisschleife: ", "Event loop error: ") +
                                    std::to_string(code));
        return 1;
    }
    return 0;
}

bool asks_for_elevated_run(const std::vector<std::string>& args) {
    const auto request = parse_command_line(args);
    return request && request->elevated;
}

}  // namespace

int run_application(const std::string& argv0, const std::vector<std::string>& args) {
    // An elevated run works for the user who asked for it: that user's folders, from the start.
    if (asks_for_elevated_run(args)) adopt_invoking_user();
    apply_language_setting(Language::Auto);
    migrate_legacy_data_folder(data_dir());
    if (!args.empty()) {
        return run_command_line(args, std::filesystem::path(argv0).filename().string());
    }
    return run_tray_application(argv0);
}

}  // namespace quendrel
