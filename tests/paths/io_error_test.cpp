/*
 * Checks the sentences io_error_text gives for system error numbers, in English and in German. It
 * also checks which numbers is_access_denied counts as denied access, and the shorter wording of
 * system_error_text. Related numbers share one sentence: EBUSY with ETXTBSY, ENOENT with ENOTDIR,
 * and EACCES with EPERM.
 */
#include "paths/io_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "base/ui_language.h"

namespace quendrel {
namespace {

// One error number with its expected sentence in each language, and whether it counts as denied
// access.
struct ErrorCase {
    int code;
    const char* english;
    const char* german;
    bool access_denied;
};

TEST(IoErrorText, CommonFailuresAreWordedInBothLanguages) {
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
        {EINVAL, "The operation is not possible here (invalid argument).",
         "Der Vorgang ist hier nicht möglich (ungültiges Argument).", false},
        {EEXIST, "An entry of this name exists already.", "Hier gibt es schon einen Eintrag dieses Namens.", false},
        {ENOSPC, "There is no space left on the drive.", "Auf dem Datenträger ist kein Platz mehr.", false},
        {EROFS, "The drive is read-only.", "Der Datenträger ist schreibgeschützt.", false},
    };
    for (const ErrorCase& c : cases) {
        EXPECT_EQ(io_error_text(UiLanguage::English, IoError{c.code}), c.english) << c.code;
        EXPECT_EQ(io_error_text(UiLanguage::German, IoError{c.code}), c.german) << c.code;
        EXPECT_EQ(is_access_denied(IoError{c.code}), c.access_denied) << c.code;
    }
    // Outside a switch, a denied access needs no hint at administrator rights.
    EXPECT_EQ(system_error_text(UiLanguage::English, IoError{EACCES}), "Access denied.");
}

// Whatever the system reports, the user reads a sentence, never the bare "(os error N)" form.
TEST(IoErrorText, EveryErrorNumberGivesASentence) {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
        // Numbers with no sentence of their own still have to yield a full sentence in both
        // languages, so this loop checks the form of the text and not its wording.
        for (int code = 1; code < 134; ++code) {
            const std::string text = io_error_text(language, IoError{code});
            EXPECT_TRUE(text.ends_with(".")) << code << ": " << text;
            EXPECT_EQ(text.find("os error"), std::string::npos) << code << ": " << text;
        }
    }
    // A number without its own wording is named together with strerror's text, so the expected
    // value is built from the same strerror call instead of a fixed string that would depend on
    // the C library.
    EXPECT_EQ(system_error_text(UiLanguage::German, IoError{ECHRNG}),
              "Unerwarteter Systemfehler " + std::to_string(ECHRNG) + " (" + std::strerror(ECHRNG) + ").");
}

}  // namespace
}  // namespace quendrel
