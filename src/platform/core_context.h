#pragma once
// What the core works with, made once by the entry point (the command line, the tray's start, the
// elevated run) before anything reads it, and handed down to whatever needs it.

#include <atomic>
#include <filesystem>

#include "base/language_flag.h"
#include "platform/clock.h"

namespace quendrel {

struct CoreContext {
    const Clock& clock;
    // Where config.json, state.json and the journal live: --data-dir, or the user's config folder.
    std::filesystem::path data_folder;
    // Whether a switch session of this process is open. The switch lock keeps other processes out;
    // this keeps out a second switch of this one (a box of the first is open), whose wait for the
    // lock would wait for itself.
    mutable std::atomic<bool> switch_session_open{false};

    // The language the core's texts are made in now.
    UiLanguage language() const { return ui_language(); }
};

}  // namespace quendrel
