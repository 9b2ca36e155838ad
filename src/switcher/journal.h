#pragma once
// The undo journal of a plan's steps as far as they got (journal_of in switch_plan.h), in the order
// they were made, so that they can be taken back newest first.

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/ui_language.h"
#include "switcher/switch_records.h"
#include "switcher/target_folders.h"

namespace quendrel {

struct JournalEntry {
    enum class Kind {
        Delete,        // `path` was created by the switch; undone by removing it
        Rename,        // `path` was renamed to `to`; undone by renaming it back
        CreatedFolder  // `path` is a folder the switch created; removed again only if empty
    };
    Kind kind;
    std::filesystem::path path;
    std::filesystem::path to;
};

using Journal = std::vector<JournalEntry>;

// Undoes the journal newest first, in the held folders, up to the first undo step that fails, and
// answers the line of that step.
std::vector<std::string> roll_back(const Journal& journal, const TargetFolders& folders);

// The error that stopped a switch, with the failed undo steps appended.
SwitchError with_rollback_failures(UiLanguage language, SwitchError error, const std::vector<std::string>& failures);

}  // namespace quendrel
