/*
 * Reads data files and sets corrupted ones aside. read_data_file resolves the file through
 * data_file_behind, reads it, and turns every failure into one worded text, except a missing file,
 * which yields nothing. move_aside_corrupted renames a bad file to the stamped, unused name from
 * broken_file_name, so loading can carry on with defaults.
 */
#include "model/data_file.h"

#include <cerrno>
#include <cstdio>
#include <optional>

#include "base/ui_language.h"
#include "base/text_format.h"
#include "base/utf8.h"
#include "model/safe_write.h"
#include "paths/io_error.h"
#include "platform/file_ops.h"

namespace quendrel {
namespace {

bool is_not_found(IoError error) {
    // A path whose folder part is a file counts as missing too, so the caller gets defaults rather
    // than an error.
    return error.code == static_cast<int>(std::errc::no_such_file_or_directory) ||
           error.code == static_cast<int>(std::errc::not_a_directory);
}

std::string read_error(UiLanguage language, const std::filesystem::path& path, const std::string& reason) {
    return fill(bilingual(language, "{} konnte nicht gelesen werden: {}", "Could not read {}: {}"),
                {path.native(), reason});
}

// Why a run for another user (an elevated one) did not read a data file of that user's, which the file
// operations refuse: a link could lead anywhere, a second name to a file the user may not read.
std::optional<std::string> not_the_users_own(FileOps& files, UiLanguage language, IoError error) {
    // Only runs that create entries for the folder's owner get this text; every other run keeps
    // the system's own message.
    if (files.created_entry_owner() != CreatedEntryOwner::FolderOwner) return std::nullopt;
    // These are the codes the file operations give when they refuse a link or a file with more
    // than one name; any other code keeps the system's text.
    if (error.code != ELOOP && error.code != EPERM && error.code != EMLINK) return std::nullopt;
    return bilingual(language,
                     "Dies ist keine Datei allein des Benutzers (eine Verknüpfung, eine Datei mit einem weiteren "
                     "Namen oder die Datei eines anderen Benutzers); ein Lauf mit Administratorrechten liest sie "
                     "nicht.",
                     "This is no file of the user's alone (a link, a file with another name, or another user's "
                     "file); a run with administrator rights does not read it.");
}

bool exists(FileOps& files, const std::filesystem::path& path) {
    auto info = files.entry_info(path);
    return info && info.value().type != EntryType::Missing;
}

}  // namespace

Result<std::optional<std::string>> read_data_file(FileOps& files, UiLanguage language,
                                                  const std::filesystem::path& path) {
    using Read = Result<std::optional<std::string>>;
    auto behind = data_file_behind(files, path);
    // A failure to resolve the file behind the path takes the same route as a read failure, so a
    // missing file there still means no file.
    auto bytes = behind ? files.read_file(behind.value()) : IoResult<std::string>::failure(behind.error());
    if (!bytes) {
        if (is_not_found(bytes.error())) return Read(std::nullopt);
        const auto refused = not_the_users_own(files, language, bytes.error());
        return Read::failure(read_error(language, path, refused.value_or(system_error_text(language, bytes.error()))));
    }
    if (!is_valid_utf8(bytes.value()))
        return Read::failure(read_error(language, path, "stream did not contain valid UTF-8"));
    return Read(std::move(bytes).value());
}

Result<std::string> move_aside_corrupted(const CoreContext& core, const std::filesystem::path& path,
                                         const std::string& parse_error) {
    const UiLanguage language = core.language();
    const std::filesystem::path moved = broken_file_name(core, path);
    // When the rename fails, the corrupted file stays where it is, and the error carries both the
    // parse error and the system's reason.
    if (auto renamed = core.files.rename(path, moved); !renamed)
        return Result<std::string>::failure(
            fill(bilingual(language, "{} ist beschädigt ({}) und konnte nicht gesichert werden: {}",
                           "{} is corrupted ({}) and could not be backed up: {}"),
                 {path.native(), parse_error, system_error_text(language, renamed.error())}));
    return fill(bilingual(language, "{} war beschädigt ({}) und wurde nach {} verschoben.",
                          "{} was corrupted ({}) and moved to {}."),
                {path.native(), parse_error, moved.native()});
}

std::filesystem::path broken_file_name(const CoreContext& core, const std::filesystem::path& path) {
    const LocalDateTime now = core.clock.local_date_time();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, ".broken-%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    const std::string base = path.native() + stamp;
    std::string name = base;
    // Counts up from 2 until a name is free: when "….broken-20240101-120000" exists, "-2" is tried
    // next, then "-3". An entry that cannot be inspected counts as absent.
    for (int number = 2; exists(core.files, name); ++number) name = base + "-" + std::to_string(number);
    return name;
}

}  // namespace quendrel
