/*
 * Turns errno-style codes from failed file operations into sentences in German or English.
 * system_error_text looks the code up in a fixed table and falls back to the system's own message.
 * io_error_text first gives in-use, not-found and access-denied failures wordings of their own.
 * data_file_error_text blames the data folder for denied access instead of hinting at
 * administrator rights.
 */
#include "paths/io_error.h"

#include <cerrno>
#include <system_error>

#include "base/ui_language.h"
#include "base/text_format.h"

namespace quendrel {
namespace {

// Compares the stored int code with each std::errc value cast to int, the same raw codes the table
// rows hold.
bool is_one_of(IoError error, std::initializer_list<std::errc> kinds) {
    for (std::errc kind : kinds)
        if (error.code == static_cast<int>(kind)) return true;
    return false;
}

bool is_in_use(IoError error) { return is_one_of(error, {std::errc::device_or_resource_busy, std::errc::text_file_busy}); }

bool is_not_found(IoError error) {
    // A non-folder along the path counts as not found here, so io_error_text says "Not found." for
    // ENOTDIR where system_error_text says that a part of the path is not a folder.
    return is_one_of(error, {std::errc::no_such_file_or_directory, std::errc::not_a_directory});
}

// One table row: an errno code with its German and its English sentence.
struct Wording {
    int code;
    const char* german;
    const char* english;
};

// The failures that file operations meet in practice.
constexpr Wording wordings[] = {
    {EACCES, "Zugriff verweigert.", "Access denied."},
    {EPERM, "Zugriff verweigert.", "Access denied."},
    {ENOENT, "Nicht gefunden.", "Not found."},
    {ENOTDIR, "Ein Teil des Pfades ist kein Ordner.", "A part of the path is not a folder."},
    {EISDIR, "Dies ist ein Ordner.", "This is a folder."},
    {EEXIST, "Hier gibt es schon einen Eintrag dieses Namens.", "An entry of this name exists already."},
    {ENOTEMPTY, "Der Ordner ist nicht leer.", "The folder is not empty."},
    {ENOSPC, "Auf dem Datenträger ist kein Platz mehr.", "There is no space left on the drive."},
    {EDQUOT, "Das Speicherkontingent ist erschöpft.", "The disk quota is used up."},
    {EROFS, "Der Datenträger ist schreibgeschützt.", "The drive is read-only."},
    {EIO, "Ein Ein-/Ausgabefehler des Datenträgers ist aufgetreten.", "The drive reported an input/output error."},
    {EBUSY, "Die Datei wird von einem anderen Programm verwendet.", "The file is currently in use by another program."},
    {ETXTBSY, "Die Datei wird von einem anderen Programm verwendet.", "The file is currently in use by another program."},
    {EXDEV, "Quelle und Ziel liegen auf verschiedenen Datenträgern.", "Source and destination are on different drives."},
    {ELOOP, "Der Pfad enthält zu viele oder kreisförmige Verknüpfungen.", "The path holds too many or circular links."},
    {ENAMETOOLONG, "Der Name ist zu lang.", "The name is too long."},
    {EINVAL, "Der Vorgang ist hier nicht möglich (ungültiges Argument).",
     "The operation is not possible here (invalid argument)."},
    {EILSEQ, "Der Name ist kein gültiges UTF-8.", "The name is not valid UTF-8."},
    {ENOTSUP, "Der Vorgang wird hier nicht unterstützt.", "The operation is not supported here."},
    {EFBIG, "Die Datei ist zu groß.", "The file is too large."},
    {EMLINK, "Der Ordner hat zu viele Einträge.", "The folder has too many entries."},
    {EMFILE, "Es sind zu viele Dateien geöffnet.", "Too many files are open."},
    {ENFILE, "Es sind zu viele Dateien geöffnet.", "Too many files are open."},
    {ENOMEM, "Der Arbeitsspeicher reicht nicht aus.", "There is not enough memory."},
    {EAGAIN, "Die Ressource ist vorübergehend nicht verfügbar.", "The resource is temporarily unavailable."},
    {EINTR, "Der Vorgang wurde unterbrochen.", "The operation was interrupted."},
    {ETIMEDOUT, "Keine Antwort in der vorgesehenen Zeit.", "No answer came in time."},
    {ESTALE, "Die Netzwerkdatei ist nicht mehr gültig.", "The network file is no longer valid."},
    {ENXIO, "Das Gerät ist nicht erreichbar.", "The device cannot be reached."},
    {ENODEV, "Das Gerät ist nicht erreichbar.", "The device cannot be reached."},
};

std::string system_description(int code) {
    // The system's message may end in spaces or a line break; these are trimmed so the message
    // sits neatly inside the parentheses of the fallback sentence.
    std::string message = std::system_category().message(code);
    while (!message.empty() && (message.back() == ' ' || message.back() == '\n' || message.back() == '\r' ||
                                message.back() == '\t'))
        message.pop_back();
    return message;
}

}  // namespace

std::string system_error_text(UiLanguage language, IoError error) {
    // The table is scanned from the top and the first row with the code wins. A code with no row
    // falls through to "Unexpected system error" with the number and the trimmed system text.
    for (const Wording& wording : wordings) {
        if (wording.code == error.code) return bilingual(language, wording.german, wording.english);
    }
    return fill(bilingual(language, "Unerwarteter Systemfehler {} ({}).", "Unexpected system error {} ({})."),
                {std::to_string(error.code), system_description(error.code)});
}

std::string io_error_text(UiLanguage language, IoError error) {
    // Busy files get one sentence for both EBUSY and ETXTBSY. Access failures get the
    // administrator hint, which the table's plain "Access denied." lacks.
    if (is_in_use(error))
        return bilingual(language, "Die Datei wird von einem anderen Programm verwendet.",
                         "The file is currently in use by another program.");
    if (is_not_found(error)) return bilingual(language, "Nicht gefunden.", "Not found.");
    if (is_access_denied(error))
        return bilingual(language, "Zugriff verweigert (Administratorrechte nötig?).",
                         "Access denied (administrator privileges required?).");
    return system_error_text(language, error);
}

bool is_access_denied(IoError error) {
    // EACCES and EPERM both count, the same two codes whose table rows say "Access denied."
    return is_one_of(error, {std::errc::permission_denied, std::errc::operation_not_permitted});
}

std::string data_folder_not_writable_text(UiLanguage language, const std::filesystem::path& folder,
                                          const std::filesystem::path& file) {
    // Both paths are shown in their native form.
    return fill(bilingual(language, "Der Datenordner {} ist nicht beschreibbar: Der Zugriff auf {} wurde verweigert.",
                          "The data folder {} is not writable: access to {} was denied."),
                {folder.native(), file.native()});
}

std::string data_file_error_text(UiLanguage language, const std::filesystem::path& folder,
                                 const std::filesystem::path& file, IoError error) {
    // Denied access names the folder and the file instead of hinting at administrator rights.
    // In-use and not-found codes are not singled out here, so they get the table's wording.
    if (is_access_denied(error)) return data_folder_not_writable_text(language, folder, file);
    return system_error_text(language, error);
}

}  // namespace quendrel
