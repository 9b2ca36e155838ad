#include "platform/autostart.h"

#include <array>
#include <cerrno>
#include <span>

#include "base/ui_language.h"
#include "platform/executable.h"
#include "platform/linux/desktop_entry.h"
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

// The Exec line naming this program, or why there can be none.
Result<std::string> exec_line(UiLanguage language) {
    const std::optional<std::filesystem::path> path = executable_path();
    if (!path) return Result<std::string>::failure(bilingual(language, "Programmpfad unbekannt.", "Executable path unknown."));
    const std::optional<std::string> line = desktop_entry_escaped(exec_quoted_argument(path->string()));
    if (!line) {
        return Result<std::string>::failure(
            bilingual(language,
                      "Der Programmpfad enthält Steuerzeichen oder ist kein gültiges UTF-8; ein Autostart-Eintrag kann ihn "
                      "nicht aufnehmen.",
                      "The executable path holds control characters or is not valid UTF-8; an autostart entry cannot "
                      "hold it."));
    }
    return "Exec=" + *line;
}

// What switches an entry off for autostart, as session managers read it: Hidden=true marks an entry as
// removed, and GNOME's session switches one off with X-GNOME-Autostart-enabled=false.
struct OffSwitches {
    bool hidden = false;
    bool gnome_disabled = false;

    bool any() const { return hidden || gnome_disabled; }
    // The lines that switch an entry written anew off the same way.
    std::string lines() const {
        return std::string(hidden ? "Hidden=true\n" : "") + (gnome_disabled ? "X-GNOME-Autostart-enabled=false\n" : "");
    }
};

OffSwitches off_switches(const std::string& content) {
    return {desktop_entry_boolean(content, "Hidden").value_or(false),
            !desktop_entry_boolean(content, "X-GNOME-Autostart-enabled").value_or(true)};
}

// Writes this program's entry, switched off by `off` where the user had switched it off.
Status<std::string> write_entry(UiLanguage language, FileOps& files, const OpenFolder& folder, OffSwitches off = {}) {
    const Result<std::string> exec = exec_line(language);
    if (!exec) return Status<std::string>::failure(exec.error());
    const std::string content = "[Desktop Entry]\nType=Application\nName=Quendrel\n" + exec.value() + "\n" + off.lines();
    if (IoStatus written = replace_file(files, folder, entry_name, content); !written) {
        return change_failed_with(language, written.error());
    }
    return {};
}

// The text of an entry of the folder held open; nothing where it cannot be read.
std::optional<std::string> entry_text(FileOps& files, const OpenFolder& folder, const std::string& name) {
    class Text final : public ByteSink {
    public:
        std::span<unsigned char> room() override { return buffer_; }
        void filled(std::size_t count) override { text.append(reinterpret_cast<const char*>(buffer_.data()), count); }
        std::string text;

    private:
        std::array<unsigned char, 4096> buffer_{};
    };
    const auto file = files.open_file(folder, name);
    if (!file) return std::nullopt;
    Text text;
    if (!files.read_blocks(*file.value(), text)) return std::nullopt;
    return std::move(text.text);
}

Status<std::string> remove_entry(UiLanguage language, FileOps& files, const UserFolders& user) {
    const auto folder = files.open_folder(autostart_folder(user));
    if (!folder) return folder.error().code == ENOENT ? Status<std::string>{} : change_failed_with(language, folder.error());
    if (IoStatus removed = files.remove_file(*folder.value(), entry_name); !removed && removed.error().code != ENOENT) {
        return change_failed_with(language, removed.error());
    }
    return {};
}

}  // namespace

std::optional<std::string> quoted_exe_path() {
    std::optional<std::filesystem::path> path = executable_path();
    if (!path || !desktop_entry_escaped(path->string())) return std::nullopt;
    return exec_quoted_argument(path->string());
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
    return desktop_entry_string(content.value(), "Exec") == quoted && !off_switches(content.value()).any();
}

void migrate_legacy_autostart(FileOps& files, const UserFolders& user) {
    const auto folder = files.open_folder(autostart_folder(user));
    if (!folder) return;
    const auto legacy = files.entry_info(*folder.value(), legacy_entry_name);
    if (!legacy || legacy.value().type != EntryType::File) return;
    // The user's choice comes along: an entry that cannot be read is kept as it is.
    const std::optional<std::string> content = entry_text(files, *folder.value(), legacy_entry_name);
    if (!content) return;
    // A failure is not reported, only the old entry kept: the language of its text does not matter.
    if (write_entry(UiLanguage::English, files, *folder.value(), off_switches(*content))) {
        best_effort(files.remove_file(*folder.value(), legacy_entry_name));
    }
}

}  // namespace quendrel
