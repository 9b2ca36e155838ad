#pragma once
// The documents built into the program: the help pages (Help.html in English, Hilfe.html in German),
// LICENSE.txt and THIRD-PARTY-LICENSES.txt. They are written into the data folder when missing or
// different and opened from there.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/message_boxes.h"

namespace quendrel {

// The built-in bytes of the document of that name; empty for an unknown name.
std::string bundled_document(std::string_view file_name);

// "Help.html" or "Hilfe.html", by the current language.
std::string help_document_name();

// With `prefer_beside_exe`, a file of that name beside the program is opened when there is one.
// Otherwise the file in `data_folder` is opened, first written (temporary file, then renamed over it)
// when it is missing or its bytes differ from `content`. A failed write shows the error box
// "Could not write {} to {}." with `parent` and opens nothing.
void open_bundled_document(const std::string& file_name, std::string_view content, bool prefer_beside_exe,
                           const std::filesystem::path& data_folder, const BoxParent& parent);

}  // namespace quendrel
