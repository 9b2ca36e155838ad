#pragma once
// The documents built into the program: the help pages (Help.html in English, Hilfe.html in German),
// LICENSE.txt and THIRD-PARTY-LICENSES.txt. They are written into the data folder when missing or
// different and opened from there.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/ui_language.h"
#include "platform/file_ops.h"

namespace quendrel {

// The built-in bytes of the document of that name; empty for an unknown name.
std::string bundled_document(std::string_view file_name);

// "Help.html" or "Hilfe.html", by `language`.
std::string help_document_name(UiLanguage language);

// Says what went wrong, in the language the caller gave: at once, or later on the UI thread.
using ErrorReport = std::function<void(const std::string& text)>;

// With `prefer_beside_exe`, a file of that name beside the program is opened when there is one.
// Otherwise the file in `data_folder` is opened, first written (temporary file, then renamed over it)
// when it is missing or its bytes differ from `content`. A failed write is reported as "Could not
// write {} to {}." and opens nothing; a document the desktop does not open is reported too.
// Reads and writes through `files`.
void open_bundled_document(FileOps& files, UiLanguage language, const std::string& file_name, std::string_view content,
                           bool prefer_beside_exe, const std::filesystem::path& data_folder, const ErrorReport& report);

}  // namespace quendrel
