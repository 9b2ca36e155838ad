/*
 * Builds the messages a switch reports, each in the user's interface language: a path joined to
 * the text of its I/O error, carrying a flag for denied access, plus fixed texts for a busy switch
 * and for an entry left alone.
 */
#include "switcher/switch_error.h"

#include "base/text_format.h"
#include "base/ui_language.h"
#include "paths/io_error.h"

namespace quendrel {

SwitchError switch_error_for(UiLanguage language, const std::filesystem::path& path, IoError error) {
    return SwitchError{path.string() + ": " + io_error_text(language, error), is_access_denied(error)};
}

SwitchError source_error_for(UiLanguage language, const std::filesystem::path& source, IoError error) {
    // The text is built as for any path, and only the flag is then cleared, so a denied read of a
    // set's file reads the same but never asks for elevation.
    SwitchError read_error = switch_error_for(language, source, error);
    read_error.access_denied = false;
    return read_error;
}

SwitchError data_folder_error_for(UiLanguage language, const std::filesystem::path& folder,
                                  const std::filesystem::path& file, IoError error) {
    // Any error other than denied access falls back to the plain "file: reason" form and keeps
    // that form's flag.
    if (!is_access_denied(error)) return switch_error_for(language, file, error);
    return SwitchError{data_folder_not_writable_text(language, folder, file), false};
}

std::string switch_busy_text(UiLanguage language) {
    return bilingual(language, "Ein anderer Wechsel l\u00e4uft noch.", "Another switch is still running.");
}

std::string left_as_it_is_text(UiLanguage language, const std::filesystem::path& path) {
    // The path's native text fills the single {} placeholder in whichever language was chosen.
    return fill(bilingual(language,
                          "{} wurde so belassen, wie es ist: Es ist nicht das, was der Wechsel dort abgelegt hat.",
                          "{} was left as it is: it is not what the switch put there."),
                {path.native()});
}

}  // namespace quendrel
