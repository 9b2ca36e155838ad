/*
 * Runs a program through pkexec and hands back its exit code and everything it wrote to standard
 * output. It also checks the folders an elevated run takes over from the session that started it.
 * session_folders collects HOME, the XDG base folders and the runtime folder from the user's
 * folders. adopt_session checks each name and value pair with check_session_folder and writes the
 * accepted ones into the run's own UserFolders. A folder is accepted only as a plain absolute path
 * to a directory owned by acting_user_id(), and every refusal text is bilingual.
 */
#include "platform/elevated.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include "platform/linux/pkexec.h"
#include "platform/ownership.h"
#include "platform/runtime_folder.h"
#include "platform/user_folders.h"

namespace quendrel {
namespace {

// Everything until the writer closes its end.
std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        // A read interrupted by a signal is retried; end-of-file or any other error ends the loop
        // with what has come so far.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) text.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR) return text;
    }
}

// The child's exit code; nothing when it did not exit by itself.
std::optional<int> exit_code_of(pid_t child) {
    int status = 0;
    // An interrupted wait is retried; any other wait failure, like a child ended by a signal,
    // gives no exit code.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    if (!WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

// The elevated program's outcome comes on its standard output; its messages on standard error are
// for a terminal of its own and would repeat what the starter shows. Nothing is read from it.
Result<ElevatedExit> run_pkexec(UiLanguage language, std::vector<std::string> arguments) {
    // The program name becomes argv[0]. The pointers taken next point into these strings, so the
    // vector must not change before the spawn.
    arguments.insert(arguments.begin(), "pkexec");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int output[2];
    // O_CLOEXEC keeps both ends out of the child; the dup2 below gives the child a standard output
    // without that flag.
    if (::pipe2(output, O_CLOEXEC) != 0) return Result<ElevatedExit>::failure(elevated_launch_failed_text(language));
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // The child gets this process's environment through environ.
    const int spawned = ::posix_spawnp(&child, "pkexec", &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    std::string text = spawned == 0 ? read_all(output[0]) : std::string();
    ::close(output[0]);
    if (spawned != 0) return Result<ElevatedExit>::failure(elevated_launch_failed_text(language));
    // A run without an exit code, such as one ended by a signal, is still returned with its
    // output.
    const std::optional<int> exit_code = exit_code_of(child);
    // Exit codes 126 and 127 count as pkexec refusing the launch, not as the program's own
    // outcome.
    if (exit_code && pkexec_refused(*exit_code)) {
        return Result<ElevatedExit>::failure(elevated_launch_failed_text(language));
    }
    return ElevatedExit{exit_code, std::move(text)};
}

// The order here is the order session_folders lists these variables and adopt_session takes them.
constexpr const char* base_folder_variables[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                                  "XDG_CACHE_HOME"};

// The variables a session passes besides HOME.
bool is_optional_session_variable(const std::string& name) {
    return name == "XDG_RUNTIME_DIR" ||
           std::ranges::find(base_folder_variables, name) != std::end(base_folder_variables);
}

std::string unusable_folder_text(UiLanguage language, const std::string& name, const std::string& value) {
    return bilingual(language, "Unbrauchbarer Ordner f\u00fcr den Lauf mit Administratorrechten: " + name + "=" + value,
                     "Unusable folder for the elevated run: " + name + "=" + value);
}

// HOME and the runtime folder must already exist; the base folders may be missing and are accepted
// as such.
bool must_exist(const std::string& name) { return name == "HOME" || name == "XDG_RUNTIME_DIR"; }

// A path to a folder of the user the run acts for, or to nothing yet when that may be.
bool is_users_folder(const std::filesystem::path& path, bool existing) {
    struct stat info {};
    // stat follows symbolic links, so a link counts by the directory it leads to and that
    // directory's owner.
    if (::stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode) && info.st_uid == acting_user_id();
    // A missing path passes only when it need not exist; any other stat error, like EACCES,
    // refuses it.
    return errno == ENOENT && !existing;
}

// Why the folder may not be used, or nothing.
std::optional<std::string> check_session_folder(UiLanguage language, const std::string& name,
                                                const std::string& value) {
    const bool known = name == "HOME" || is_optional_session_variable(name);
    // In the plain form its starter gives it: the starter's folders, never a spelling of its own.
    const bool plain = value.starts_with('/') && UserFolders::plain_path(value) == value;
    // A relative value fails the leading-slash test, and a name not among the known ones, like
    // PATH, is always refused.
    if (known && plain && is_users_folder(value, must_exist(name))) return std::nullopt;
    return unusable_folder_text(language, name, value);
}

}  // namespace

Status<std::string> check_elevated_data_folder(UiLanguage language, const std::filesystem::path& folder) {
    // The folder must be absolute, unchanged by lexical normalisation (so "/a/../b" fails), and an
    // existing directory of the acting user.
    if (folder.is_absolute() && folder.lexically_normal() == folder && is_users_folder(folder, true)) return {};
    return Status<std::string>::failure(unusable_data_folder_text(language, folder));
}

std::string unusable_data_folder_text(UiLanguage language, const std::filesystem::path& folder) {
    // The refusal names the folder as the --data-dir option.
    return unusable_folder_text(language, "--data-dir", folder.native());
}

std::string elevated_launch_failed_text(UiLanguage language) {
    return bilingual(language, "Start mit Administratorrechten abgebrochen oder fehlgeschlagen.",
                     "Launch with administrator privileges was cancelled or failed.");
}

std::vector<std::string> pkexec_arguments(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    // The program path comes first; run_pkexec then puts "pkexec" in front of it.
    std::vector<std::string> result{program.native()};
    result.insert(result.end(), arguments.begin(), arguments.end());
    return result;
}

bool pkexec_refused(int exit_code) { return exit_code == 126 || exit_code == 127; }

Result<ElevatedExit> run_elevated_and_wait(UiLanguage language, const std::filesystem::path& program,
                                           const std::vector<std::string>& arguments) {
    return run_pkexec(language, pkexec_arguments(program, arguments));
}

SessionFolders session_folders(const UserFolders& user) {
    // HOME is always listed, and listed first.
    SessionFolders folders{{"HOME", user.home()}};
    for (const char* name : base_folder_variables) {
        // Only base folders the user has a value for are listed.
        if (auto value = user.xdg_folder(name)) folders.emplace_back(name, *value);
    }
    if (auto runtime = session_runtime_folder(user)) folders.emplace_back("XDG_RUNTIME_DIR", runtime->native());
    return folders;
}

Result<UserFolders> adopt_session(UiLanguage language, const SessionFolders& folders, UserFolders own) {
    std::map<std::string, std::string> chosen;
    for (const auto& [name, value] : folders) {
        // One refused pair refuses the whole session.
        if (auto refused = check_session_folder(language, name, value)) return Result<UserFolders>::failure(*refused);
        // emplace never overwrites. With HOME=/a then HOME=/b, /a is kept, though /b must still
        // pass the check.
        chosen.emplace(name, value);  // the first value of a variable counts
    }
    // Without HOME the run has no home, so it fails, with an empty value in the text.
    if (!chosen.contains("HOME")) return Result<UserFolders>::failure(unusable_folder_text(language, "HOME", ""));
    own.variables.insert_or_assign("HOME", chosen["HOME"]);
    own.account_home = chosen["HOME"];
    // A variable the session did not pass is erased, so own keeps no value of its own for it.
    const auto take = [&](const std::string& name) {
        if (chosen.contains(name)) own.variables.insert_or_assign(name, chosen[name]);
        else own.variables.erase(name);
    };
    for (const char* name : base_folder_variables) take(name);
    take("XDG_RUNTIME_DIR");
    return own;
}

}  // namespace quendrel
