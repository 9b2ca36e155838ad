/*
 * Reads and writes values of the [Desktop Entry] group of desktop-entry text. raw_value finds a
 * key's last line in that group. desktop_entry_string decodes escapes in it, and
 * desktop_entry_boolean compares it with true or 1. desktop_entry_escaped and exec_quoted_argument
 * go the other way, encoding text to be written into an entry.
 */
#include "platform/linux/desktop_entry.h"

#include <sstream>
#include <string_view>

#include "base/utf8.h"

namespace quendrel {
namespace {

// There is no line feed here, since getline already split the lines. The carriage return lets
// lines ending in CRLF trim.
constexpr std::string_view blanks = " \t\r\f\v";

std::string_view without_leading_blanks(std::string_view text) {
    const std::size_t start = text.find_first_not_of(blanks);
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string_view without_trailing_blanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(blanks);
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// The value of `key` in the [Desktop Entry] group as the line holds it, leading blanks aside. A group
// named twice is one group, and a later line of a key replaces an earlier one.
std::optional<std::string> raw_value(const std::string& content, const std::string& key) {
    std::istringstream lines(content);
    std::string line;
    bool in_entry = false;
    std::optional<std::string> value;
    while (std::getline(lines, line)) {
        const std::string_view text = without_leading_blanks(line);
        if (text.empty() || text.front() == '#') continue;
        if (text.front() == '[') {
            // A header is compared up to its first "]", so "[Desktop Entry]" opens the group. Any
            // other header closes it.
            in_entry = text.substr(0, text.find(']')) == "[Desktop Entry";
            continue;
        }
        const std::size_t equals = text.find('=');
        if (!in_entry || equals == std::string_view::npos) continue;
        // Only blanks before "=" are trimmed: "Name = x" matches key "Name" but "Name[de]" does
        // not. The value keeps its trailing blanks.
        if (without_trailing_blanks(text.substr(0, equals)) == key) {
            value = std::string(without_leading_blanks(text.substr(equals + 1)));
        }
    }
    return value;
}

// The five escapes of the format; any other letter gives nothing.
std::optional<char> unescaped(char escape) {
    switch (escape) {
        case 's': return ' ';
        case 'n': return '\n';
        case 't': return '\t';
        case 'r': return '\r';
        case '\\': return '\\';
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<std::string> desktop_entry_string(const std::string& content, const std::string& key) {
    const std::optional<std::string> raw = raw_value(content, key);
    if (!raw) return std::nullopt;
    std::string value;
    for (std::size_t i = 0; i < raw->size(); ++i) {
        if ((*raw)[i] != '\\') {
            value += (*raw)[i];
            continue;
        }
        // For example, "a\sb" becomes "a b". A lone trailing backslash, or an escape such as "\q",
        // makes the whole value nothing.
        const std::optional<char> escaped = i + 1 < raw->size() ? unescaped((*raw)[++i]) : std::nullopt;
        if (!escaped) return std::nullopt;
        value += *escaped;
    }
    return value;
}

// GLib, which most session managers read entries with, takes 1 for true.
std::optional<bool> desktop_entry_boolean(const std::string& content, const std::string& key) {
    const std::optional<std::string> raw = raw_value(content, key);
    if (!raw) return std::nullopt;
    // "true " reads as true; "yes" and "True" read as false.
    const std::string_view value = without_trailing_blanks(*raw);
    return value == "true" || value == "1";
}

std::optional<std::string> desktop_entry_escaped(const std::string& value) {
    // UTF-8 is checked before anything is escaped, so invalid text gives nothing at once.
    if (!is_valid_utf8(value)) return std::nullopt;
    std::string escaped;
    for (char c : value) {
        switch (c) {
            case '\\': escaped += "\\\\"; break;
            case '\n': escaped += "\\n"; break;
            case '\t': escaped += "\\t"; break;
            case '\r': escaped += "\\r"; break;
            default:
                // Other control bytes below 0x20, and DEL, have no escape in the format.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
                escaped += c;
        }
    }
    // A reader drops the blanks that begin a value.
    if (!escaped.empty() && escaped.front() == ' ') escaped.replace(0, 1, "\\s");
    return escaped;
}

// For example, a"b% becomes "a\"b%%". The percent sign is doubled, not put behind a backslash.
std::string exec_quoted_argument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';
    }
    return quoted + "\"";
}

}  // namespace quendrel
