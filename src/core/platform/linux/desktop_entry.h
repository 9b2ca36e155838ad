#pragma once
// The desktop-entry format as session managers read autostart entries: a key's line may have blanks
// around "=", a string value carries the escapes \s \n \t \r \\, a boolean is true or false (1 or 0
// where GLib reads the file), and the Exec key quotes an argument that holds a reserved character.

#include <optional>
#include <string>

namespace quendrel {

// The value of `key` in the [Desktop Entry] group with its escapes decoded. Where the key is given
// twice the last line counts, as GLib reads it. Nothing when absent, or when an escape is not one of
// the format's.
std::optional<std::string> desktop_entry_string(const std::string& content, const std::string& key);
// A boolean key's value; nothing when absent. Any value but true (or 1) reads as false, as GLib reads
// it.
std::optional<bool> desktop_entry_boolean(const std::string& content, const std::string& key);

// A string value as an entry's line holds it: the escapes for backslash, line feed, tab and carriage
// return. Nothing when the text holds what no entry can: another control character, or bytes that are
// not UTF-8.
std::optional<std::string> desktop_entry_escaped(const std::string& value);

// One argument of an Exec value: in double quotes, with ", `, $ and \ behind a backslash and % doubled.
std::string exec_quoted_argument(const std::string& argument);

}  // namespace quendrel
