#pragma once
// The status line of the settings window: a text and whether it reports a success.

#include <string>

namespace quendrel {

struct AppStatus {
    std::string text;
    bool ok = true;
    bool operator==(const AppStatus&) const = default;

    static AppStatus success(std::string text) { return {std::move(text), true}; }
    static AppStatus failure(std::string text) { return {std::move(text), false}; }
};

}  // namespace quendrel
