/*
 * Turns start at login on and off for the current user by writing or removing a desktop entry in
 * the autostart folder. The entry's Exec line holds the running program's quoted path. Autostart
 * reads as enabled only when that line matches the current path and the entry is not hidden. An
 * entry under the older file name is moved over by writing the new entry and then deleting the old
 * one.
 */
#include "platform/autostart.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/ui_language.h"
#include "platform/executable.h"
#include "platform/linux/replace_file.h"

namespace quendrel {
namespace {

std::filesystem::path autostart_folder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME counts only when it is absolute; a relative value is ignored.
    if (config != nullptr && config[0] == '/') return std::filesystem::path(config) / "autostart";
    const char* home = std::getenv("HOME");
    // Without HOME, the password database supplies the home folder; failing that, an empty home
    // makes the path relative.
    if (home == nullptr || home[0] == '\0') {
        const passwd* entry = ::getpwuid(::getuid());
        home = entry != nullptr ? entry->pw_dir : "";
    }
    return std::filesystem::path(home) / ".config" / "autostart";
}

std::filesystem::path entry_path() { return autostart_folder() / "Quendrel.desktop"; }
std::filesystem::path legacy_entry_path() { return autostart_folder() / "Brisvane.desktop"; }

std::string change_failed(UiLanguage language, int code) {
    return bilingual(language, "Autostart konnte nicht geändert werden (Fehler " + std::to_string(code) + ").",
                     "Could not change autostart setting (error " + std::to_string(code) + ").");
}

// An Exec argument in double quotes: ", `, $ and \ get a backslash, % is doubled; then the value is
// escaped once more as a desktop-file string, which doubles every backslash again.
std::string exec_quoted(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        // A newline becomes the two characters backslash and n, and /opt/50%/x yields
        // "/opt/50%%/x".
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
        // Each group header switches in_entry, so keys of other groups are skipped; the first
        // match wins.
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

Status<std::string> set_autostart(UiLanguage language, bool enable) {
    if (!enable) {
        // A missing entry already means off, so ENOENT is not a failure.
        if (::unlink(entry_path().c_str()) != 0 && errno != ENOENT)
            return Status<std::string>::failure(change_failed(language, errno));
        return {};
    }
    std::optional<std::string> quoted = quoted_exe_path();
    if (!quoted)
        return Status<std::string>::failure(bilingual(language, "Programmpfad unbekannt.", "Executable path unknown."));
    std::string content = "[Desktop Entry]\nType=Application\nName=Quendrel\nExec=" + *quoted + "\n";
    std::error_code created;
    // An existing folder gives no error code; only a failed creation stops before the entry is
    // written.
    std::filesystem::create_directories(autostart_folder(), created);
    if (created) return Status<std::string>::failure(change_failed(language, created.value()));
    IoStatus written = replace_file(entry_path(), content);
    if (!written) return Status<std::string>::failure(change_failed(language, written.error().code));
    return {};
}

bool autostart_enabled() {
    std::optional<std::string> quoted = quoted_exe_path();
    std::ifstream file(entry_path(), std::ios::binary);
    if (!quoted || !file) return false;
    // Exec must equal what set_autostart would write now, so an entry left from a moved program
    // reads as off.
    std::ostringstream content;
    content << file.rdbuf();
    // Hidden=true marks an entry as removed for autostart.
    return entry_value(content.str(), "Exec") == quoted && entry_value(content.str(), "Hidden") != "true";
}

void migrate_legacy_autostart() {
    std::error_code error;
    // Only a regular file counts: symlink_status does not follow a link there, and an error reads
    // as no old entry.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(legacy_entry_path(), error))) return;
    // A failure is not reported, only the old entry kept: the language of its text does not matter.
    if (set_autostart(UiLanguage::English, true)) ::unlink(legacy_entry_path().c_str());
}

}  // namespace quendrel
