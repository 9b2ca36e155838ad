/*
 * Turns a failed system call's error number into text for the user. Busy, missing and denied
 * failures get fixed sentences in both languages, and any other failure gets the system's own
 * message with its number. The kinds are told apart by comparing the raw number with std::errc
 * values.
 */
#include "paths/io_error.h"

#include <system_error>

#include "base/language_flag.h"

namespace quendrel {
namespace {

// True when the error number equals any of `kinds`; an empty list gives false.
bool is_one_of(IoError error, std::initializer_list<std::errc> kinds) {
    for (std::errc kind : kinds)
        if (error.code == static_cast<int>(kind)) return true;
    return false;
}

// ETXTBSY counts as in use alongside EBUSY; it is reported when a running program's file is
// written.
bool is_in_use(IoError error) { return is_one_of(error, {std::errc::device_or_resource_busy, std::errc::text_file_busy}); }

bool is_not_found(IoError error) {
    // ENOTDIR counts as not found, since a file stands where the path expects a folder.
    return is_one_of(error, {std::errc::no_such_file_or_directory, std::errc::not_a_directory});
}

}  // namespace

std::string system_error_text(IoError error) {
    std::string message = std::system_category().message(error.code);
    // Trailing whitespace is dropped so that the number follows directly: message "X\n" with code
    // 5 gives "X (os error 5)".
    while (!message.empty() && (message.back() == ' ' || message.back() == '\n' || message.back() == '\r' ||
                                message.back() == '\t'))
        message.pop_back();
    return message + " (os error " + std::to_string(error.code) + ")";
}

std::string io_error_text(IoError error) {
    if (is_in_use(error))
        return bilingual("Die Datei wird von einem anderen Programm verwendet.",
                         "The file is currently in use by another program.");
    if (is_not_found(error)) return bilingual("Nicht gefunden.", "Not found.");
    if (is_access_denied(error))
        return bilingual("Zugriff verweigert (Administratorrechte nötig?).",
                         "Access denied (administrator privileges required?).");
    return system_error_text(error);
}

bool is_access_denied(IoError error) {
    return is_one_of(error, {std::errc::permission_denied, std::errc::operation_not_permitted});
}

}  // namespace quendrel
