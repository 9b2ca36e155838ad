#pragma once
// The user's model (config.json) and what is known about the machine (state.json).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/flat_map.h"

namespace quendrel {

using Id = std::uint32_t;
using Fingerprint = std::uint64_t;

enum class Language : std::uint8_t { Auto = 0, De = 1, En = 2 };
enum class TargetKind : std::uint8_t { File = 0, Folder = 1 };

struct Alternative {
    Id target = 0;
    std::string path;  // stored path form
    bool operator==(const Alternative&) const = default;
};

struct ConfigSet {
    Id id = 0;
    std::string name;
    std::optional<std::string> hotkey;
    std::vector<Alternative> files;
    bool operator==(const ConfigSet&) const = default;
};

// The kind lies beside the id, in room the path's alignment leaves; the constructor keeps the order
// in which a target is spelled: id, path, kind.
struct Target {
    Target() = default;
    Target(Id target_id, std::string stored_path, TargetKind target_kind)
        : id(target_id), kind(target_kind), path(std::move(stored_path)) {}

    Id id = 0;
    TargetKind kind = TargetKind::File;
    std::string path;  // stored path form
    bool operator==(const Target&) const = default;
};

struct Program {
    Id id = 0;
    std::string name;
    std::vector<Target> targets;
    std::vector<ConfigSet> sets;  // position 0 is the Default set
    bool operator==(const Program&) const = default;
};

struct Config {
    static constexpr std::uint32_t current_version = 2;
    std::uint32_t version = current_version;
    Id next_id = 0;
    Language language = Language::Auto;
    std::vector<Program> programs;
    bool operator==(const Config&) const = default;
};

struct State {
    std::map<Id, Id> active;            // program id -> set id, only for non-Default sets
    FlatMap<Id, Fingerprint> applied;   // target id -> fingerprint of the live file after a switch
    // Not read from a usable state.json (there was none, or it was moved aside as corrupted): a set may
    // be live where this says the original is. Never written.
    bool from_unusable_file = false;
    bool operator==(const State& other) const { return active == other.active && applied == other.applied; }
};

}  // namespace quendrel
