/*
 * Builds a ConfigSet or Program with only its id, name and hotkey or sets filled in, leaving every
 * other field at its default, so tests state just what they check.
 */
#pragma once
// Small models for the tray's tests.

#include <optional>
#include <string>

#include "model/records.h"

namespace quendrel::testing {

inline ConfigSet make_set(Id id, std::string name, std::optional<std::string> hotkey = std::nullopt) {
    ConfigSet set;
    set.id = id;
    set.name = std::move(name);
    set.hotkey = std::move(hotkey);
    return set;
}

inline Program make_program(Id id, std::string name, std::vector<ConfigSet> sets) {
    Program program;
    program.id = id;
    program.name = std::move(name);
    program.sets = std::move(sets);
    return program;
}

}  // namespace quendrel::testing
