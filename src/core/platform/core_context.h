#pragma once
// What the core works with, made once by the entry point (the command line, the tray's start, the
// elevated run) before anything reads it, and handed down to whatever needs it.

#include <filesystem>
#include <memory>

#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/ownership.h"
#include "platform/termination.h"
#include "platform/text_language.h"
#include "platform/user_folders.h"

namespace quendrel {

struct CoreContext {
    const Clock& clock;
    // Every step the core takes on disk.
    FileOps& files;
    // What a request to end the process does while files are being switched.
    Termination& termination;
    // Where config.json, state.json and the journal live: --data-dir, or the user's config folder.
    std::filesystem::path data_folder;
    // The language texts are made in, which the window may change while the tray runs.
    std::unique_ptr<TextLanguage> text_language = std::make_unique<TextLanguage>();

    // Where the journal of a switch lives when not in the data folder: a run with administrator
    // rights keeps its own where only it can write.
    std::filesystem::path journal_folder{};
    // The folders of the user the run works for, which stored paths name; an elevated run has those
    // its starter passed.
    UserFolders folders{};
    // Whom the run acts for: the process's own unless a test acts for someone else.
    ActingIdentity identity = this_process_identity();

    UiLanguage language() const { return text_language->current(); }
    const std::filesystem::path& journals() const { return journal_folder.empty() ? data_folder : journal_folder; }
};

}  // namespace quendrel
