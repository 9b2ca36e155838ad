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

    // HOME when set and not empty, else the account's home folder; empty when neither is known.
    std::string home() const {
        if (auto home = value("HOME"); home && !home->empty()) return *home;
        return account_home;
    }

    // $XDG_CONFIG_HOME when that is an absolute folder, else {home}/.config. Never relative to the
    // current folder: without a usable home folder, a fixed place where writing fails visibly.
    std::filesystem::path config_home() const {
        if (auto config = value("XDG_CONFIG_HOME"); config && std::filesystem::path(*config).is_absolute())
            return *config;
        std::filesystem::path folder = home();
        if (!folder.is_absolute()) folder = "/";
        return folder / ".config";
    }
};

// The process's environment and the home folder of its user in the password database.
UserFolders user_folders_from_environment();

}  // namespace quendrel
