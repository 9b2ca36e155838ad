/*
 * Converts paths to and from their stored form, where a leading known-folder value is written as
 * %NAME%. A known folder's value comes from the caller's UserFolders; when those give none, it is
 * a default under the home folder. Any other %NAME% in a stored text is looked up as a plain
 * variable when expanding. contract_path tries known folders longest value first, while
 * expand_path_text scans for %...% pairs and leaves unknown or unclosed references as written.
 */
#include "paths/stored_path.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "base/utf8.h"
#include "platform/user_folders.h"

namespace quendrel {
namespace {

struct KnownFolder {
    std::string_view variable;
    std::string_view default_under_home;  // empty: the home folder itself
};

// stable_sort keeps this order among equally long values, so it decides ties in contract_path.
constexpr std::array<KnownFolder, 5> known_folders{{
    {"XDG_CONFIG_HOME", ".config"},
    {"XDG_DATA_HOME", ".local/share"},
    {"XDG_STATE_HOME", ".local/state"},
    {"XDG_CACHE_HOME", ".cache"},
    {"HOME", ""},
}};

const KnownFolder* known_folder(std::string_view variable) {
    for (const KnownFolder& folder : known_folders)
        if (folder.variable == variable) return &folder;
    return nullptr;
}

// Unlike normalize_for_compare this strips every trailing slash, so "/" becomes empty.
std::string without_trailing_slashes(std::string text) {
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

std::optional<std::string> raw_value(const UserFolders& user, const KnownFolder& folder) {
    // Only HOME has an empty default; it has no fallback, and an empty home counts as none.
    if (folder.default_under_home.empty()) {
        std::string home = user.home();
        if (home.empty()) return std::nullopt;
        return home;
    }
    if (auto value = user.xdg_folder(folder.variable)) return value;
    const std::string home = user.home();
    if (home.empty()) return std::nullopt;
    // Example: home "/home/u/" and default ".cache" give "/home/u/.cache".
    return without_trailing_slashes(home) + "/" + std::string(folder.default_under_home);
}

// The variable's value as a path may use it: known folders with their defaults, any other variable
// the user's; only valid UTF-8 counts.
std::optional<std::string> variable_value(const UserFolders& user, std::string_view name) {
    const KnownFolder* folder = known_folder(name);
    auto value = folder ? raw_value(user, *folder) : user.value(name);
    if (!value || !is_valid_utf8(*value)) return std::nullopt;
    return value;
}

struct Candidate {
    std::string_view variable;
    std::string value;  // without trailing slashes
};

std::vector<Candidate> candidates_longest_first(const UserFolders& user) {
    std::vector<Candidate> candidates;
    for (const KnownFolder& folder : known_folders) {
        auto value = variable_value(user, folder.variable);
        if (!value) continue;
        std::string trimmed = without_trailing_slashes(*value);
        // A value of "/" trims to empty and is skipped, so the root never contracts to a %NAME%.
        if (!trimmed.empty()) candidates.push_back({folder.variable, std::move(trimmed)});
    }
    // The longest value wins: with HOME "/home/u" and XDG_CONFIG_HOME "/home/u/.config",
    // "/home/u/.config/q" becomes "%XDG_CONFIG_HOME%/q".
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.value.size() > b.value.size(); });
    return candidates;
}

bool lies_in(std::string_view path, std::string_view folder) {
    // Matches whole names only: "/home/u" holds "/home/u/x" but not "/home/uv".
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

std::filesystem::path expand_path(const UserFolders& user, std::string_view stored) {
    return expand_path_text(user, stored);
}

std::string expand_path_text(const UserFolders& user, std::string_view stored) {
    std::string result;
    std::size_t pos = 0;
    while (pos < stored.size()) {
        const std::size_t open = stored.find('%', pos);
        if (open == std::string_view::npos) break;
        result.append(stored.substr(pos, open - pos));
        const std::size_t close = stored.find('%', open + 1);
        if (close == std::string_view::npos) {
            // Leaving pos at the unclosed "%" copies it and everything after it unchanged.
            pos = open;
            break;
        }
        const std::string_view name = stored.substr(open + 1, close - open - 1);
        // An empty name ("%%") is never looked up; it stays as written, and scanning resumes after
        // its second "%".
        const auto value = name.empty() ? std::nullopt : variable_value(user, name);
        // An unknown name, or one without a valid value, keeps both of its percent signs.
        std::string_view replaced = value ? std::string_view(*value) : stored.substr(open, close - open + 1);
        // A value that ends in "/" ("/" itself) meets the "/" after the reference once.
        if (value && replaced.ends_with('/') && stored.substr(close + 1).starts_with('/')) replaced.remove_suffix(1);
        result.append(replaced);
        pos = close + 1;
    }
    result.append(stored.substr(pos));
    // Grown piece by piece, a path of 16 to 29 bytes would keep room for 30; a switch holds three
    // paths per target.
    result.shrink_to_fit();
    return result;
}

std::string contract_path(const UserFolders& user, const std::filesystem::path& path) {
    // Matching and the returned text both use lossy_utf8's form of the path.
    const std::string text = lossy_utf8(path.native());
    for (const Candidate& candidate : candidates_longest_first(user)) {
        if (lies_in(text, candidate.value))
            return "%" + std::string(candidate.variable) + "%" + text.substr(candidate.value.size());
    }
    // With no candidate matching, relative paths included, the text returns as it was.
    return text;
}

}  // namespace quendrel
