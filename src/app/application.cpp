#include "app/application.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <iostream>
#include <thread>

#include "app/command_line.h"
#include "app/command_line_args.h"
#include "app/elevated_data_folder.h"
#include "app/elevated_retry.h"
#include "app/language_setting.h"
#include "app/legacy_names.h"
#include "app/tray_application.h"
#include "base/language_flag.h"
#include "model/data_dir.h"
#include "platform/elevated.h"
#include "platform/instance_events.h"
#include "platform/instance_lock.h"
#include "platform/runtime_folder.h"

namespace quendrel {
namespace {

// An elevated run that cannot use its starter's folders does nothing, and says so to its starter.
int refuse_elevated_run(const std::string& reason) {
    std::cerr << reason << std::endl;
    std::cout << elevated_outcome_report({true, 1, reason, {}}) << std::endl;
    return 1;
}

// The running instance takes its lock before it listens (it recovers and loads its data in between):
// a start in that moment waits for the listener rather than lose the request.
void ask_running_instance_to_show(const std::filesystem::path& runtime_folder) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!signal_instance_event(runtime_folder, InstanceEvent::Show) && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// A second start asks the running instance to show its window: it needs no display of its own.
int start_tray_instance(const std::string& argv0, SettingsWindowControl& window) {
    const auto folder = runtime_folder();
    const auto lock = folder ? acquire_instance_lock(folder.value()) : Result<InstanceLock>::failure(folder.error());
    if (lock && lock.value() == InstanceLock::HeldByAnother) {
        ask_running_instance_to_show(folder.value());
        return 0;
    }
    TrayInstance instance;
    if (folder) instance.runtime_folder = folder.value();
    if (!lock) instance.error = lock.error();
    return run_tray_application(argv0, instance, window);
}

}  // namespace

int run_application(const std::string& argv0, const std::vector<std::string>& args, SettingsWindowControl& window) {
    apply_language_setting(Language::Auto);
    // An elevated run works for the session that asked for it: its folders, and the user's rights to
    // read the sources, from the start; its data folder must be the user's. The data folder is settled
    // before anything looks at one, the legacy folder beside it included.
    std::unique_ptr<SourceReader> elevated_sources;
    FolderHandle elevated_data_folder;
    const auto request = parse_command_line(args);
    if (request && request->elevated) {
        if (auto adopted = adopt_session(request->session); !adopted) return refuse_elevated_run(adopted.error());
        auto held = hold_elevated_data_folder(request->data_dir.value_or(data_dir()));
        if (!held) return refuse_elevated_run(held.error());
        elevated_data_folder = std::move(held.value());
        set_data_dir_override(folder_ops().lasting_path(*elevated_data_folder));
        auto started = start_reading_as_acting_user();
        if (!started) return refuse_elevated_run(started.error());
        elevated_sources = std::move(started.value());
    } else {
        if (request && request->data_dir) set_data_dir_override(*request->data_dir);
        // An elevated run leaves the legacy folder alone: the user's own run that started it moved it.
        migrate_legacy_data_folder(data_dir());
    }
    if (!args.empty()) {
        return run_command_line(args, std::filesystem::path(argv0).filename().string(), elevated_sources.get());
    }
    return start_tray_instance(argv0, window);
}

}  // namespace quendrel
