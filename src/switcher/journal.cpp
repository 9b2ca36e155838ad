#include "switcher/journal.h"

#include <cerrno>

#include "base/ui_language.h"
#include "paths/io_error.h"
#include "platform/file_ops.h"
#include "switcher/file_tree.h"

namespace quendrel {
namespace {

std::string failure_line(UiLanguage language, const std::filesystem::path& path, IoError error) {
    return path.string() + ": " + io_error_text(language, error);
}

// A missing folder holds nothing to remove.
IoStatus remove_in(const TargetFolders& folders, const std::filesystem::path& p) {
    auto where = folders.locate(p);
    if (!where) return where.error().code == ENOENT ? IoStatus{} : IoStatus::failure(where.error());
    return remove_entry(folders.ops(), *where.value().folder, where.value().name);
}

}  // namespace

std::vector<std::string> roll_back(const Journal& journal, const TargetFolders& folders) {
    std::vector<std::string> failures;
    for (auto it = journal.rbegin(); it != journal.rend(); ++it) {
        const JournalEntry& entry = *it;
        switch (entry.kind) {
        case JournalEntry::Kind::Delete:
            if (auto removed = remove_in(folders, entry.path); !removed)
                failures.push_back(failure_line(folders.language(), entry.path, removed.error()));
            break;
        case JournalEntry::Kind::Rename:
            if (auto renamed = folders.rename(entry.to, entry.path); !renamed)
                failures.push_back(failure_line(folders.language(), entry.path, renamed.error()));
            break;
        case JournalEntry::Kind::CreatedFolder:
            // Left in place when something could not be moved out of it: that is never lost.
            if (auto where = folders.locate(entry.path))
                best_effort(folders.ops().remove_empty_folder(*where.value().folder, where.value().name));
            break;
        }
    }
    return failures;
}

SwitchError with_rollback_failures(UiLanguage language, SwitchError error, const std::vector<std::string>& failures) {
    if (failures.empty()) return error;
    error.cancelled = false;  // what is left behind is no quiet Cancel
    error.message += bilingual(language, "\n\nRückgängig machen unvollständig:\n", "\n\nRollback incomplete:\n");
    for (std::size_t i = 0; i < failures.size(); ++i) {
        if (i > 0) error.message += '\n';
        error.message += failures[i];
    }
    return error;
}

}  // namespace quendrel
