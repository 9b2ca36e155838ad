#include "platform/elevated.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>

#include "base/language_flag.h"
#include "platform/executable.h"
#include "platform/ownership.h"

namespace quendrel {
namespace {

// pkexec's own codes: the user dismissed the prompt, or was not authorised / it could not run.
constexpr int pkexec_dismissed = 126;
constexpr int pkexec_refused = 127;

bool refused(int exit_code) { return exit_code == pkexec_dismissed || exit_code == pkexec_refused; }

struct Command {
    QString program;
    QStringList arguments;
};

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

Result<int> run_elevated_and_wait(const std::vector<std::string>& arguments) {
    std::optional<Command> command = pkexec_command(arguments);
    if (!command) return Result<int>::failure(elevated_launch_failed_text());
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(command->program, command->arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || refused(process.exitCode()))
        return Result<int>::failure(elevated_launch_failed_text());
    return process.exitCode();
}

Status<std::string> start_elevated(const std::vector<std::string>& arguments,
                                   std::function<void(const std::string& error)> on_refused) {
    std::optional<Command> command = pkexec_command(arguments);
    if (!command) return Status<std::string>::failure(elevated_launch_failed_text());
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process,
                     [process, on_refused = std::move(on_refused)](int exit_code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || refused(exit_code)) on_refused(elevated_launch_failed_text());
                         process->deleteLater();
                     });
    process->start(command->program, command->arguments);
    if (!process->waitForStarted()) {
        delete process;
        return Status<std::string>::failure(elevated_launch_failed_text());
    }
    return {};
}

bool adopt_invoking_user() {
    unsigned uid = acting_user_id();
    if (::getuid() != 0 || uid == 0) return false;
    const passwd* user = ::getpwuid(uid);
    if (user == nullptr) return false;
    ::setenv("HOME", user->pw_dir, 1);
    ::setenv("USER", user->pw_name, 1);
    ::setenv("LOGNAME", user->pw_name, 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) ::unsetenv(name);
    std::string runtime = "/run/user/" + std::to_string(uid);
    struct stat info {};
    if (::lstat(runtime.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid)
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    set_give_created_entries_to_folder_owner(true);
    return true;
}

}  // namespace quendrel
