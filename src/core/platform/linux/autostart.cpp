#include "platform/autostart.h"

#include <cerrno>
#include <sstream>

#include "base/ui_language.h"
#include "platform/executable.h"
#include "platform/linux/replace_file.h"
#include "platform/make_folders.h"

namespace quendrel {
namespace {

std::filesystem::path autostart_folder(const UserFolders& user) { return user.config_home() / "autostart"; }

constexpr const char* entry_name = "Quendrel.desktop";
constexpr const char* legacy_entry_name = "Brisvane.desktop";

std::string change_failed(UiLanguage language, int code) {
    return bilingual(language, "Autostart konnte nicht geändert werden (Fehler " + std::to_string(code) + ").",
                     "Could not change autostart setting (error " + std::to_string(code) + ").");
}

Status<std::string> change_failed_with(UiLanguage language, IoError error) {
    return Status<std::string>::failure(change_failed(language, error.code));
}

// The autostart folder held open, made first where it is missing. The entries are written and removed
// inside this very folder: one swapped for a link after it was opened changes nothing.
IoResult<FolderHandle> made_autostart_folder(FileOps& files, const UserFolders& user) {
    const std::filesystem::path folder = autostart_folder(user);
    if (IoStatus made = make_folders(files, folder); !made) return IoResult<FolderHandle>::failure(made.error());
    return files.open_folder(folder);
}

Status<std::string> write_entry(UiLanguage language, FileOps& files, const OpenFolder& folder) {
    std::optional<std::string> quoted = quoted_exe_path();
    if (!quoted)
        return Status<std::string>::failure(bilingual(language, "Programmpfad unbekannt.", "Executable path unknown."));
    const std::string content = "[Desktop Entry]\nType=Application\nName=Quendrel\nExec=" + *quoted + "\n";
    if (IoStatus written = replace_file(files, folder, entry_name, content); !written) {
        return change_failed_with(language, written.error());
    }
    return {};
}

Status<std::string> remove_entry(UiLanguage language, FileOps& files, const UserFolders& user) {
    const auto folder = files.open_folder(autostart_folder(user));
    if (!folder) return folder.error().code == ENOENT ? Status<std::string>{} : change_failed_with(language, folder.error());
    if (IoStatus removed = files.remove_file(*folder.value(), entry_name); !removed && removed.error().code != ENOENT) {
        return change_failed_with(language, removed.error());
    }
    return {};
}

// An Exec argument in double quotes: ", `, $ and \ get a backslash, % is doubled; then the value is
// escaped once more as a desktop-file string, which doubles every backslash again.
std::string exec_quoted(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '\\') quoted += "\\\\\\\\";
        else if (c == '"' || c == '`' || c == '$') quoted += std::string("\\\\") + c;
        else if (c == '%') quoted += "%%";
        else if (c == '\n') quoted += "\\n";
        else quoted += c;
    }
    return quoted + "\"";
}

// The value of `key` in the [Desktop Entry] group, as written.
std::optional<std::string> entry_value(const std::string& content, const std::string& key) {
    std::istringstream lines(content);
    std::string line;
    bool in_entry = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] == '[') in_entry = line == "[Desktop Entry]";
        else if (in_entry && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> quoted_exe_path() {
    std::optional<std::filesystem::path> path = executable_path();
    if (!path) return std::nullopt;
    return exec_quoted(path->string());
}

Status<std::string> set_autostart(FileOps& files, const UserFolders& user, UiLanguage language, bool enable) {
    if (!enable) return remove_entry(language, files, user);
    const auto folder = made_autostart_folder(files, user);
    if (!folder) return change_failed_with(language, folder.error());
    return write_entry(language, files, *folder.value());
}

bool autostart_enabled(FileOps& files, const UserFolders& user) {
    std::optional<std::string> quoted = quoted_exe_path();
    if (!quoted) return false;
    // Read as the user's own file; neither a link nor anything that could block a read counts.
    const auto content = files.read_file(autostart_folder(user) / entry_name);
    if (!content) return false;
    // Hidden=true marks an entry as removed for autostart; GNOME's session switches one off with
    // X-GNOME-Autostart-enabled=false.
    return entry_value(content.value(), "Exec") == quoted && entry_value(content.value(), "Hidden") != "true" &&
           entry_value(content.value(), "X-GNOME-Autostart-enabled") != "false";
}

void migrate_legacy_autostart(FileOps& files, const UserFolders& user) {
    const auto folder = files.open_folder(autostart_folder(user));
    if (!folder) return;
    const auto legacy = files.entry_info(*folder.value(), legacy_entry_name);
    if (!legacy || legacy.value().type != EntryType::File) return;
    // A failure is not reported, only the old entry kept: the language of its text does not matter.
    if (write_entry(UiLanguage::English, files, *folder.value())) {
        best_effort(files.remove_file(*folder.value(), legacy_entry_name));
    }
}

}  // namespace quendrel
