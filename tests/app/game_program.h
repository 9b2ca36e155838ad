#pragma once
// The program the activation tests switch: "Game" with one live file and two sets, Default (the
// original) and Fast (a version file of its own).

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "model/records.h"

namespace quendrel::testing {

inline constexpr Id game = 1, live_target = 2, default_set = 3, fast_set = 4;

inline ConfigSet make_set(Id id, std::string name, std::vector<Alternative> files = {}) {
    ConfigSet set;
    set.id = id;
    set.name = std::move(name);
    set.files = std::move(files);
    return set;
}

inline Program game_program(const std::filesystem::path& live, const std::filesystem::path& fast) {
    Program program;
    program.id = game;
    program.name = "Game";
    program.targets = {Target{live_target, live.string(), TargetKind::File}};
    program.sets = {make_set(default_set, "Default"),
                    make_set(fast_set, "Fast", {Alternative{live_target, fast.string()}})};
    return program;
}

}  // namespace quendrel::testing
