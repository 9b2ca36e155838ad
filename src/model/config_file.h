#pragma once
// config.json in the data folder: loading with its checks, and saving.

#include <string>
#include <vector>

#include "model/records.h"
#include "base/result.h"
#include "platform/file_ops.h"

namespace quendrel {

struct LoadedConfig {
    Config config;
    std::vector<std::string> warnings;  // worded for the user, in the language of the moment of loading
};

// A missing file gives the defaults; an unreadable one the error text; a corrupted one is moved aside and
// gives the defaults with a warning. An older version is brought up to date, and a program without sets
// gets a Default set.
Result<LoadedConfig> load_config();

// Writes config.json safely; the system's failure is returned for the caller to word.
IoStatus save_config(const Config& config);

}  // namespace quendrel
