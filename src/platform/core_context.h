#pragma once
// What the core works with, made once by the entry point (the command line, the tray's start, the
// elevated run) before anything reads it, and handed down to whatever needs it.

#include <filesystem>

#include "platform/clock.h"

namespace quendrel {

struct CoreContext {
    const Clock& clock;
    // Where config.json, state.json and the journal live: --data-dir, or the user's config folder.
    std::filesystem::path data_folder;
};

}  // namespace quendrel
