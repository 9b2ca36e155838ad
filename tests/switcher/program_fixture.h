#pragma once
// A program whose targets and sets live in a temporary folder, for tests that go through the model.

#include <filesystem>
#include <string>
#include <vector>

#include "model/records.h"

namespace quendrel::testing {

inline Target file_target(Id id, const std::filesystem::path& path, TargetKind kind = TargetKind::File) {
    return Target{id, path.string(), kind};
}

inline ConfigSet config_set(Id id, std::string name, std::vector<std::pair<Id, std::filesystem::path>> files) {
    ConfigSet set{id, std::move(name), std::nullopt, {}};
    for (const auto& [target, path] : files) set.files.push_back({target, path.string()});
    return set;
}

}  // namespace quendrel::testing
