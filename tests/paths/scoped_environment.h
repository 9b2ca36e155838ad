/*
 * ScopedEnvironment applies each setting in its constructor and keeps the variable's earlier
 * value, or its absence, only the first time that name appears. Its destructor writes all kept
 * values back. Copying is deleted, so each scope restores the environment exactly once.
 */
#pragma once
// Sets environment variables for one test and puts the old values back afterwards.

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quendrel::testing {

using EnvironmentSettings = std::vector<std::pair<std::string, std::optional<std::string>>>;

class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const EnvironmentSettings& settings) {
        for (const auto& [name, value] : settings) {
            // Keeping only the first old value matters when a name is listed twice; otherwise the
            // second entry would keep the first entry's value and the original would be lost.
            if (!saved_.contains(name)) {
                const char* old = std::getenv(name.c_str());
                saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            }
            apply(name, value);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) apply(name, value);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // A value overwrites the variable, and nothing removes it.
    static void apply(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    // Keyed by variable name, so restoring runs in name order and each name is restored once.
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace quendrel::testing
