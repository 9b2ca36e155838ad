#pragma once
// Handing files and web addresses to the desktop. Every call starts a program with an argument vector
// (never a shell command line) and does not wait for it; what it answers is whether it could start it.

#include <filesystem>
#include <string>

namespace quendrel {

// Opens the file or folder in its default application (xdg-open).
bool open_path(const std::filesystem::path& path);

// Opens an https address in the default browser; anything that is not an https address is ignored.
void open_web_address(const std::string& address);

// With reveal, shows the file selected in the file manager (org.freedesktop.FileManager1 over
// D-Bus), falling back to opening its folder; without reveal, the same as open_path.
bool show_in_file_manager(const std::filesystem::path& path, bool reveal);

}  // namespace quendrel
