#pragma once
// Small models for the controller's tests, with their files in a temporary folder.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/records.h"

namespace quendrel::testing {

inline Target file_target(Id id, const std::filesystem::path& path) { return {id, path.string(), TargetKind::File}; }

inline ConfigSet config_set(Id id, std::string name, std::vector<Alternative> files = {},
                            std::optional<std::string> hotkey = std::nullopt) {
    return {id, std::move(name), std::move(hotkey), std::move(files)};
}

inline Program program(Id id, std::string name, std::vector<Target> targets, std::vector<ConfigSet> sets) {
    return {id, std::move(name), std::move(targets), std::move(sets)};
}

}  // namespace quendrel::testing
