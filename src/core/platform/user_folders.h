#pragma once
// The user's folders and the environment variables a stored path may name, as one value the entry
// point reads once and hands down: nothing below it asks the process's environment.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quendrel {

struct UserFolders {
    // The variables as the entry point found them, or as the starter of an elevated run passed them.
    std::map<std::string, std::string, std::less<>> variables;
    // The home folder of the user in the password database, for when HOME is unset or empty.
    std::string account_home;

    // The variable's bytes; nothing when it is not set.
    std::optional<std::string> value(std::string_view name) const {
        const auto found = variables.find(name);
        if (found == variables.end()) return std::nullopt;
        return found->second;
    }

    // HOME when set and not empty, else the account's home folder, in its plain form (plain_path);
    // empty when neither is known.
    std::string home() const {
        auto home = value("HOME");
        return plain_path(home && !home->empty() ? *home : account_home);
    }

    // The value of an XDG base folder variable (XDG_CONFIG_HOME, XDG_DATA_HOME, ...) in its plain form,
    // when it is set to an absolute path; nothing when it is unset, empty or relative, which the base
    // directory rules ignore: then its default under the home folder holds.
    std::optional<std::string> xdg_folder(std::string_view name) const {
        auto folder = value(name);
        if (!folder || !folder->starts_with('/')) return std::nullopt;
        return plain_path(*folder);
    }

    // XDG_CONFIG_HOME as xdg_folder gives it, else {home}/.config. Never relative to the current folder:
    // without a usable home folder, a fixed place where writing fails visibly.
    std::filesystem::path config_home() const {
        if (auto config = xdg_folder("XDG_CONFIG_HOME")) return *config;
        std::filesystem::path folder = home();
        if (!folder.is_absolute()) folder = "/";
        return folder / ".config";
    }

    // A path's text without "." names and without doubled or trailing "/" (but for "/" itself), so that
    // a folder named in it and a name joined to it meet with one "/". ".." stays: only the file system
    // knows where it leads.
    static std::string plain_path(std::string_view text) {
        std::string plain = text.starts_with('/') ? "/" : "";
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('/', start);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view name = text.substr(start, end - start);
            if (!name.empty() && name != ".") {
                if (!plain.empty() && !plain.ends_with('/')) plain += '/';
                plain += name;
            }
            start = end + 1;
        }
        return plain;
    }
};

// The process's environment and the home folder of its user in the password database.
UserFolders user_folders_from_environment();

}  // namespace quendrel
