#pragma once
// Handing files and web addresses to the desktop. Every call starts a program with an argument vector
// (never a shell command line) and does not wait for it. What it could not open is told afterwards.

#include <filesystem>
#include <functional>
#include <string>

#include "base/ui_language.h"

namespace quendrel {

// Called on the UI thread once the desktop has not opened what it was given: the opener could not be
// started, or it ended in failure (nothing is set up to open it, or what is set up failed).
using NotOpened = std::function<void()>;

// What to tell the user then, in `language`, about a file, folder or address that was to be
// opened, or, with `reveal`, shown in the file manager; `missing` when it was not there at all.
std::string not_opened_text(UiLanguage language, const std::string& what, bool reveal = false, bool missing = false);

// Opens the file or folder in its default application (xdg-open).
void open_path(const std::filesystem::path& path, NotOpened not_opened);

// Opens an https address in the default browser; anything that is not an https address is ignored.
void open_web_address(const std::string& address, NotOpened not_opened);

// With reveal, shows the file selected in the file manager (org.freedesktop.FileManager1 over
// D-Bus), falling back to opening its folder; without reveal, the same as open_path.
void show_in_file_manager(const std::filesystem::path& path, bool reveal, NotOpened not_opened);

}  // namespace quendrel
