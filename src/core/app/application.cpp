#include "app/application.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <utility>

#include "app/command_line.h"
#include "app/command_line_args.h"
#include "app/command_line_boxes.h"
#include "app/data_folder.h"
#include "app/elevated_journal_folder.h"
#include "app/elevated_retry.h"
#include "app/language_setting.h"
#include "app/legacy_names.h"
#include "app/tray_application.h"
#include "base/output_line.h"
#include "model/data_dir.h"
#include "platform/clock.h"
#include "platform/core_context.h"
#include "platform/display_library.h"
#include "platform/elevated.h"
#include "platform/file_ops.h"
#include "platform/instance_events.h"
#include "platform/instance_lock.h"
#include "platform/loaded_message_boxes.h"
#include "platform/ownership.h"
#include "platform/runtime_folder.h"
#include "platform/termination.h"
#include "platform/user_folders.h"

namespace quendrel {
namespace {

// An elevated run that cannot use its starter's folders does nothing, and says so to its starter.
int refuse_elevated_run(const std::string& reason) {
    write_line(stderr, reason);
    write_line(stdout, elevated_outcome_report({true, 1, reason, {}}));
    return 1;
}

// The running instance takes its lock before it opens its channels (it starts its toolkit in between):
// a start in that moment waits for them rather than lose the request. Once they are open the request
// waits in its channel until the instance is up.
void ask_running_instance_to_show(const std::filesystem::path& runtime_folder) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!signal_instance_event(runtime_folder, InstanceEvent::Show) && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The tray application comes from the display library, loaded for it, and runs until Quit.
int run_tray_application(const CoreContext& core, LoadedDisplay& display, MessageBoxes& boxes, const std::string& argv0,
                         const TrayInstance& instance) {
    const auto library = display.load(core.language());
    if (!library) {
        write_line(stderr, library.error());
        return tray_start_failed;
    }
    return library.value()->run_tray(core, boxes, argv0, instance.runtime_folder, instance.error);
}

// A second start asks the running instance to show its window: it needs no display of its own.
int start_tray_instance(const CoreContext& core, LoadedDisplay& display, MessageBoxes& boxes,
                        const std::string& argv0) {
    const auto folder = runtime_folder(core.language(), core.folders);
    const auto lock =
        folder ? acquire_instance_lock(core.language(), folder.value()) : Result<InstanceLock>::failure(folder.error());
    if (lock && lock.value() == InstanceLock::HeldByAnother) {
        ask_running_instance_to_show(folder.value());
        return 0;
    }
    TrayInstance instance;
    if (folder) instance.runtime_folder = folder.value();
    if (!lock) instance.error = lock.error();
    return run_tray_application(core, display, boxes, argv0, instance);
}

std::string program_file_name(const std::string& argv0) { return std::filesystem::path(argv0).filename().string(); }

// An elevated run works for the session that asked for it: its folders, and the user's rights to
// read the sources, from the start; its data folder must be the user's, held open and worked in
// through a path that leads to it whatever is renamed meanwhile. It leaves the legacy folder alone:
// the user's own run that started it moved it.
int run_elevated(UiLanguage language, const std::string& argv0,
                 const std::vector<std::string>& args, const CommandLineRequest& request) {
    auto adopted = adopt_session(language, request.session, user_folders_from_environment());
    if (!adopted) return refuse_elevated_run(adopted.error());
    const ActingIdentity identity = this_process_identity();
    const auto files = make_system_file_ops(
        works_for_another_user() ? CreatedEntryOwner::FolderOwner : CreatedEntryOwner::Process, identity.user);
    // The session's own config folder, known only once the session is adopted.
    const std::filesystem::path data_folder = request.data_dir.value_or(default_data_dir(adopted.value()));
    const auto held = hold_elevated_data_folder(*files, identity.user, language, data_folder);
    if (!held) return refuse_elevated_run(held.error());
    const auto journals = hold_elevated_journal_folder(language, *held.value(), data_folder, elevated_program(request));
    if (!journals) return refuse_elevated_run(journals.error());
    SignalTermination termination;
    const CoreContext core{.clock = system_clock(),
                           .files = *files,
                           .termination = termination,
                           .data_folder = files->lasting_path(*held.value()),
                           .text_language = std::make_unique<TextLanguage>(language),
                           .journal_folder = files->lasting_path(*journals.value()),
                           .folders = std::move(adopted.value()),
                           .identity = identity};
    LoadedDisplay display;  // never loaded: an elevated run shows no box, its texts go to stderr
    LoadedMessageBoxes boxes(core, display);
    auto started = start_reading_as_acting_user(language, core.identity.user);
    if (!started) return refuse_elevated_run(started.error());
    // It hands its outcome back and retries nothing itself; it returns, so its reader ends in order.
    const ElevatedSide elevated{started.value().get(), data_folder};
    return run_command_line(core, boxes, real_elevated_runner(), args, program_file_name(argv0), &elevated);
}

}  // namespace

int run_application(const std::string& argv0, const std::vector<std::string>& args) {
    // The session's language until the settings are read.
    const UiLanguage session_language = ui_language_of(Language::Auto);
    const auto request = parse_command_line(args);
    if (request && request->elevated) return run_elevated(session_language, argv0, args, *request);
    const auto files = make_system_file_ops();
    UserFolders folders = user_folders_from_environment();
    // The data folder is settled before anything looks at one, the legacy folder beside it included.
    std::filesystem::path data_folder =
        request && request->data_dir ? std::filesystem::path(*request->data_dir) : default_data_dir(folders);
    SignalTermination termination;
    const CoreContext core{.clock = system_clock(),
                           .files = *files,
                           .termination = termination,
                           .data_folder = std::move(data_folder),
                           .text_language = std::make_unique<TextLanguage>(session_language),
                           .folders = std::move(folders)};
    migrate_legacy_data_folder(core);
    // Loaded for the first box on the display, or for the tray, and held until the run ends.
    LoadedDisplay display;
    LoadedMessageBoxes boxes(core, display);
    // Nothing in a data folder that others could have written, or may read, is used.
    if (request || args.empty()) {
        if (auto prepared = prepare_data_folder(*files, core.identity.user, session_language, core.data_folder);
            !prepared) {
            CommandLineBoxes(core, boxes, false).error(prepared.error());
            return 1;
        }
    }
    // Once a child clears after the switch, nothing is left for this process to do.
    if (!args.empty())
        return run_command_line(core, boxes, real_elevated_runner(), args, program_file_name(argv0), nullptr,
                                AfterHandOver::EndProcess);
    return start_tray_instance(core, display, boxes, argv0);
}

}  // namespace quendrel
