#pragma once
// config.json in the data folder: loading with its checks, and saving.

#include <filesystem>
#include <string>
#include <vector>

#include "model/records.h"
#include "base/result.h"
#include "platform/core_context.h"
#include "platform/file_ops.h"

namespace quendrel {

struct LoadedConfig {
    Config config;
    std::vector<std::string> warnings;  // worded for the user, in the language of the moment of loading
};

inline constexpr std::string_view config_file_name = "config.json";

// config.json in the data folder.
std::filesystem::path config_file_path(const std::filesystem::path& data_folder);

// A missing file gives the defaults; an unreadable one the error text; a corrupted one is moved aside and
// gives the defaults with a warning. An older version is brought up to date, and a program without sets
// gets a Default set. Records that a switch cannot rely on are kept as they are, with a warning.
Result<LoadedConfig> load_config(const CoreContext& core);

// The programs config.json holds now, read without moving anything aside or warning: what an
// interrupted switch is checked against. A missing file holds none; the error text when it cannot be
// read or parsed.
Result<std::vector<Program>> programs_on_disk(const CoreContext& core);

// Writes config.json safely; the system's failure is returned for the caller to word.
IoStatus save_config(FileOps& files, const std::filesystem::path& data_folder, const Config& config);

}  // namespace quendrel
