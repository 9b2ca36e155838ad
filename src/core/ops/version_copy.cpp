/*
 * Makes a new copy of a target's original next to the live file, for use as a set's version.
 * copy_original_beside finds where the original content lies now, resolves links on it, then tries
 * copy_name's numbered names one by one through copy_new until one is free. Any other failure
 * becomes a user sentence via copy_failure.
 */
#include "ops/version_copy.h"

#include <cerrno>

#include "model/active_set.h"
#include "base/ui_language.h"
#include "base/text_format.h"
#include "paths/io_error.h"
#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "paths/stored_path.h"
#include "platform/file_ops.h"
#include "switcher/file_tree.h"

namespace quendrel {
namespace {

using std::filesystem::path;

// Where the original's content is now: in the backup while the active set puts a version there.
path original_content(const Program& program, const State& state, const Target& target, const path& live) {
    // The original sits in the backup exactly when the program's active set has a version for this
    // target.
    const bool replaced = SetVersionIndex(program, active_set_of(state, program)).version_of(target.id) != nullptr;
    return replaced ? managed_path(live, backup_suffix) : live;
}

// Creates `destination` as a copy of `source`; EEXIST when something is there already. A failure
// leaves nothing of the copy behind.
IoStatus copy_new(FileOps& files, const path& source, const path& destination, TargetKind kind) {
    if (kind == TargetKind::File) return files.copy_to_new_file(source, destination);
    // copy_tree creates the destination itself, and fails with EEXIST when something is there.
    const IoStatus copied = copy_tree(files, source, destination);
    // EEXIST means the destination belonged to something else, so it is left alone; any other
    // failure removes the partial copy.
    if (!copied && copied.error().code != EEXIST) (void)remove_path(files, destination);
    return copied;
}

Result<path> copy_failure(UiLanguage language, const path& destination, IoError error) {
    return Result<path>::failure(fill(bilingual(language, "Kopie nach {} fehlgeschlagen: {}", "Copy to {} failed: {}"),
                                      {destination.native(), io_error_text(language, error)}));
}

}  // namespace

std::string copy_name(const std::string& file_name, std::string_view label, int number) {
    const std::size_t dot = file_name.rfind('.');
    // A dot at position 0 marks a hidden name rather than an extension, and only the last dot
    // counts. With label "copy", "app.ini" gives "app (copy).ini" at 1 and "app (copy 3).ini" at
    // 3, ".profile" gives ".profile (copy)", and "a.tar.gz" gives "a.tar (copy).gz".
    const bool has_extension = dot != std::string::npos && dot != 0;
    const std::string stem = has_extension ? file_name.substr(0, dot) : file_name;
    const std::string extension = has_extension ? file_name.substr(dot) : std::string();
    const std::string numbered = number == 1 ? std::string(label) : std::string(label) + " " + std::to_string(number);
    return stem + " (" + numbered + ")" + extension;
}

Result<path> copy_original_beside(FileOps& files, UiLanguage language, const UserFolders& user, const Program& program,
                                  const State& state, const Target& target, std::string_view label) {
    const path live = expand_path(user, target.path);
    const path source = original_content(program, state, target, live);
    const auto info = files.resolved_info(source);
    // A failed lookup and a missing entry are both reported as a missing original.
    if (!info || info.value().type == EntryType::Missing) {
        return Result<path>::failure(
            fill(bilingual(language, "Die Originalversion fehlt und kann nicht kopiert werden: {}",
                           "The original version is missing and cannot be copied: {}"),
                 {source.native()}));
    }
    const path folder = parent_of(live);
    // The copy is named after the live target even when its content comes from the backup.
    const std::string name = name_of(live).string();
    const auto resolved = files.resolve_links(source);
    if (!resolved) return copy_failure(language, folder / copy_name(name, label, 1), resolved.error());
    for (int number = 1;; ++number) {
        const path candidate = folder / copy_name(name, label, number);
        const IoStatus copied = copy_new(files, resolved.value(), candidate, target.kind);
        if (copied) return candidate;
        if (copied.error().code != EEXIST) return copy_failure(language, candidate, copied.error());
    }
}

}  // namespace quendrel
