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

// A folder the switch made goes again once empty. One that holds something now (what someone put
// there meanwhile) stays, and so does what is no folder now: that is never lost.
IoStatus remove_created_folder(const TargetFolders& folders, const std::filesystem::path& p) {
    auto removed = folders.remove_empty_folder(p);
    const int code = removed ? 0 : removed.error().code;
    const bool stays = code == ENOTEMPTY || code == EEXIST || code == ENOENT || code == ENOTDIR;
    return stays ? IoStatus{} : removed;
}

IoStatus undo_entry(const JournalEntry& entry, const TargetFolders& folders) {
    switch (entry.kind) {
    case JournalEntry::Kind::Delete: return remove_in(folders, entry.path);
    case JournalEntry::Kind::Rename: return folders.rename(entry.to, entry.path);
    case JournalEntry::Kind::CreatedFolder: return remove_created_folder(folders, entry.path);
    }
    return {};
}

}  // namespace

std::vector<std::string> roll_back(const Journal& journal, const TargetFolders& folders) {
    // The first step that fails ends it: the files stay at a point of the plan, from which a later
    // undo goes on. A step undone after one that failed could leave them at none.
    for (auto it = journal.rbegin(); it != journal.rend(); ++it) {
        if (auto undone = undo_entry(*it, folders); !undone)
            return {failure_line(folders.language(), it->path, undone.error())};
    }
    return {};
}

SwitchError with_rollback_failures(UiLanguage language, SwitchError error, const std::vector<std::string>& failures) {
    if (failures.empty()) return error;
    error.message += bilingual(language, "\n\nRückgängig machen unvollständig:\n", "\n\nRollback incomplete:\n");
    for (std::size_t i = 0; i < failures.size(); ++i) {
        if (i > 0) error.message += '\n';
        error.message += failures[i];
    }
    return error;
}

}  // namespace quendrel
