/*
 * Starts a program through pkexec without waiting and reports its outcome through `on_finished`
 * once it ends. pkexec's own refusal codes become a launch failure. Otherwise the exit code,
 * absent when the program was ended by a signal, comes back together with its standard output.
 */
#include <QProcess>
#include <optional>

#include "platform/elevated.h"
#include "platform/linux/pkexec.h"

namespace quendrel {
namespace {

Result<ElevatedExit> exit_of(UiLanguage language, QProcess& process) {
    const bool exited = process.exitStatus() == QProcess::NormalExit;
    // Refusal is only checked after a normal exit, since a process ended by a signal has no
    // meaningful exit code.
    if (exited && pkexec_refused(process.exitCode()))
        return Result<ElevatedExit>::failure(elevated_launch_failed_text(language));
    return ElevatedExit{exited ? std::optional(process.exitCode()) : std::nullopt,
                        process.readAllStandardOutput().toStdString()};
}

}  // namespace

Status<std::string> start_elevated(UiLanguage language, const std::filesystem::path& program,
                                   const std::vector<std::string>& arguments, ElevatedFinished on_finished) {
    QStringList command;
    for (const std::string& argument : pkexec_arguments(program, arguments)) command << QString::fromStdString(argument);
    auto* process = new QProcess;
    // Only the outcome on standard output is read, as by the waiting run.
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [language, process, on_finished = std::move(on_finished)] {
        on_finished(exit_of(language, *process));
        process->deleteLater();
    });
    process->start("pkexec", command);
    // A process that failed to start never emits finished, so it is deleted here and `on_finished`
    // is never called.
    if (!process->waitForStarted()) {
        delete process;
        return Status<std::string>::failure(elevated_launch_failed_text(language));
    }
    return {};
}

}  // namespace quendrel
