/*
 * Starts a program through pkexec without waiting, with the command line from pkexec_arguments and
 * texts in the given language. The QProcess deletes itself after passing the outcome to
 * on_finished. The outcome is the exit code and standard output, or the failure text when pkexec
 * refused or the run ended abnormally.
 */
#include <QProcess>
#include <optional>

#include "platform/elevated.h"
#include "platform/linux/pkexec.h"

namespace quendrel {
namespace {

Result<ElevatedExit> exit_of(UiLanguage language, QProcess& process) {
    if (process.exitStatus() != QProcess::NormalExit || pkexec_refused(process.exitCode()))
        return Result<ElevatedExit>::failure(elevated_launch_failed_text(language));
    return ElevatedExit{process.exitCode(), process.readAllStandardOutput().toStdString()};
}

}  // namespace

Status<std::string> start_elevated(UiLanguage language, const std::vector<std::string>& arguments,
                                   ElevatedFinished on_finished) {
    std::optional<std::vector<std::string>> command = pkexec_arguments(arguments);
    if (!command) return Status<std::string>::failure(elevated_launch_failed_text(language));
    QStringList pkexec_arguments;
    for (const std::string& argument : *command) pkexec_arguments << QString::fromStdString(argument);
    auto* process = new QProcess;
    // Only the outcome on standard output is read, as by the waiting run.
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [language, process, on_finished = std::move(on_finished)] {
        on_finished(exit_of(language, *process));
        process->deleteLater();
    });
    process->start("pkexec", pkexec_arguments);
    // A failed start emits no finished signal, so the handler never runs and the process is
    // deleted here instead.
    if (!process->waitForStarted()) {
        delete process;
        return Status<std::string>::failure(elevated_launch_failed_text(language));
    }
    return {};
}

}  // namespace quendrel
