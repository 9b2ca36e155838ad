/*
 * Runs this same executable again through pkexec, either waiting for it or reporting its end
 * through a callback, and lets the elevated run take over the user's session folders. Both
 * starters build the command with pkexec_command and read the outcome with exit_of. An outcome is
 * the exit code plus standard output; pkexec's refusal codes or an abnormal exit become one
 * failure text. session_folders gathers HOME and the set XDG variables on the starting side, and
 * adopt_session checks them in the elevated process before rewriting its environment.
 */
#include "platform/elevated.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "base/language_flag.h"
#include "platform/executable.h"
#include "platform/ownership.h"
#include "platform/user_folders.h"

namespace quendrel {
namespace {

// pkexec's own codes: the user dismissed the prompt, or was not authorised / it could not run.
constexpr int pkexec_dismissed = 126;
constexpr int pkexec_refused = 127;

// An elevated program that itself exits with 126 or 127 is reported as a failed launch too, since
// the codes cannot be told apart here.
bool refused(int exit_code) { return exit_code == pkexec_dismissed || exit_code == pkexec_refused; }

// The elevated program's outcome comes on its standard output; its messages on standard error are
// for a terminal of its own and would repeat what the starter shows.
void prepare(QProcess& process) {
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
}

Result<ElevatedExit> exit_of(QProcess& process) {
    if (process.exitStatus() != QProcess::NormalExit || refused(process.exitCode()))
        return Result<ElevatedExit>::failure(elevated_launch_failed_text());
    return ElevatedExit{process.exitCode(), process.readAllStandardOutput().toStdString()};
}

constexpr const char* optional_session_variables[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                                       "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"};

std::string unusable_folder_text(const std::string& name, const std::string& value) {
    return bilingual("Unbrauchbarer Ordner f\u00fcr den Lauf mit Administratorrechten: " + name + "=" + value,
                     "Unusable folder for the elevated run: " + name + "=" + value);
}

bool must_exist(const std::string& name) { return name == "HOME" || name == "XDG_RUNTIME_DIR"; }

// Why the folder may not be used, or nothing.
std::optional<std::string> check_session_folder(const std::string& name, const std::string& value) {
    const std::filesystem::path path(value);
    const bool known = name == "HOME" || std::ranges::find(optional_session_variables, name) !=
                                             std::end(optional_session_variables);
    // Known names are HOME and the optional XDG list, and the path must be absolute and already in
    // normal form, so "/home/u/../x" (normal "/home/x") is refused.
    bool usable = known && path.is_absolute() && path.lexically_normal() == path;
    struct stat info {};
    if (usable && ::stat(path.c_str(), &info) == 0) {
        usable = S_ISDIR(info.st_mode) && info.st_uid == acting_user_id();
    } else if (usable) {
        usable = errno == ENOENT && !must_exist(name);
    }
    if (usable) return std::nullopt;
    return unusable_folder_text(name, value);
}

struct Command {
    QString program;
    QStringList arguments;
};

// The first argument after pkexec is this program's own path, so the same executable runs
// elevated; without that path or a pkexec on the search path there is no command.
std::optional<Command> pkexec_command(const std::vector<std::string>& arguments) {
    std::optional<std::filesystem::path> exe = executable_path();
    QString pkexec = QStandardPaths::findExecutable("pkexec");
    if (!exe || pkexec.isEmpty()) return std::nullopt;
    Command command{pkexec, {QString::fromStdString(exe->string())}};
    for (const std::string& argument : arguments) command.arguments << QString::fromStdString(argument);
    return command;
}

}  // namespace

std::string elevated_launch_failed_text() {
    return bilingual("Start mit Administratorrechten abgebrochen oder fehlgeschlagen.",
                     "Launch with administrator privileges was cancelled or failed.");
}

Result<ElevatedExit> run_elevated_and_wait(const std::vector<std::string>& arguments) {
    std::optional<Command> command = pkexec_command(arguments);
    if (!command) return Result<ElevatedExit>::failure(elevated_launch_failed_text());
    QProcess process;
    prepare(process);
    process.start(command->program, command->arguments);
    if (!process.waitForFinished(-1)) return Result<ElevatedExit>::failure(elevated_launch_failed_text());
    return exit_of(process);
}

Status<std::string> start_elevated(const std::vector<std::string>& arguments, ElevatedFinished on_finished) {
    std::optional<Command> command = pkexec_command(arguments);
    if (!command) return Status<std::string>::failure(elevated_launch_failed_text());
    // Owns itself: it is deleted after the finished callback ran, or right here when it fails to
    // start.
    auto* process = new QProcess;
    prepare(*process);
    QObject::connect(process, &QProcess::finished, process, [process, on_finished = std::move(on_finished)] {
        on_finished(exit_of(*process));
        process->deleteLater();
    });
    process->start(command->program, command->arguments);
    // A failed start emits no finished signal, so the handler never runs and the process is
    // deleted on this path instead.
    if (!process->waitForStarted()) {
        delete process;
        return Status<std::string>::failure(elevated_launch_failed_text());
    }
    return {};
}

SessionFolders session_folders() {
    // HOME always comes first, from home_folder(); the XDG variables follow only when set and
    // non-empty, in the list's order.
    SessionFolders folders{{"HOME", home_folder()}};
    for (const char* name : optional_session_variables) {
        if (auto value = environment_value(name); value && !value->empty()) folders.emplace_back(name, *value);
    }
    return folders;
}

Status<std::string> adopt_session(const SessionFolders& folders) {
    std::map<std::string, std::string> chosen;
    for (const auto& [name, value] : folders) {
        // One unusable folder refuses the whole set before any variable is changed.
        if (auto refused = check_session_folder(name, value)) return Status<std::string>::failure(*refused);
        chosen.emplace(name, value);  // the first value of a variable counts
    }
    if (!chosen.contains("HOME")) return Status<std::string>::failure(unusable_folder_text("HOME", ""));
    ::setenv("HOME", chosen["HOME"].c_str(), 1);
    // Optional variables absent from the set are removed, so none of the elevated process's own
    // values stay behind.
    for (const char* name : optional_session_variables) {
        if (chosen.contains(name)) ::setenv(name, chosen[name].c_str(), 1);
        else ::unsetenv(name);
    }
    // Running as root for another user: entries created from now on are handed to the owner of
    // their folder.
    if (::getuid() == 0 && acting_user_id() != 0) set_give_created_entries_to_folder_owner(true);
    return {};
}

}  // namespace quendrel
