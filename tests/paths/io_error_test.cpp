#include "paths/io_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "base/language_flag.h"

namespace quendrel {
namespace {

struct ErrorCase {
    int code;
    const char* english;
    const char* german;
    bool access_denied;
};

TEST(IoErrorText, KnownKindsInBothLanguages) {
    const ErrorCase cases[] = {
        {EBUSY, "The file is currently in use by another program.",
         "Die Datei wird von einem anderen Programm verwendet.", false},
        {ETXTBSY, "The file is currently in use by another program.",
         "Die Datei wird von einem anderen Programm verwendet.", false},
        {ENOENT, "Not found.", "Nicht gefunden.", false},
        {ENOTDIR, "Not found.", "Nicht gefunden.", false},
        {EACCES, "Access denied (administrator privileges required?).",
         "Zugriff verweigert (Administratorrechte nötig?).", true},
        {EPERM, "Access denied (administrator privileges required?).",
         "Zugriff verweigert (Administratorrechte nötig?).", true},
    };
    for (const ErrorCase& c : cases) {
        set_ui_language_english(true);
        EXPECT_EQ(io_error_text(IoError{c.code}), c.english) << c.code;
        set_ui_language_english(false);
        EXPECT_EQ(io_error_text(IoError{c.code}), c.german) << c.code;
        EXPECT_EQ(is_access_denied(IoError{c.code}), c.access_denied) << c.code;
    }
    set_ui_language_english(true);
}

TEST(IoErrorText, OtherFailuresUseTheSystemDescription) {
    const std::string expected = std::string(std::strerror(ENOSPC)) + " (os error " + std::to_string(ENOSPC) + ")";
    for (bool english : {true, false}) {
        set_ui_language_english(english);
        EXPECT_EQ(io_error_text(IoError{ENOSPC}), expected);
    }
    set_ui_language_english(true);
    EXPECT_EQ(system_error_text(IoError{EACCES}),
              std::string(std::strerror(EACCES)) + " (os error " + std::to_string(EACCES) + ")");
    EXPECT_FALSE(is_access_denied(IoError{ENOSPC}));
}

}  // namespace
}  // namespace quendrel
