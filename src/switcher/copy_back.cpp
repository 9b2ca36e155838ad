#include "switcher/copy_back.h"

#include "base/language_flag.h"
#include "paths/io_error.h"
#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "paths/stored_path.h"
#include "platform/process.h"
#include "switcher/file_tree.h"
#include "base/text_format.h"
#include "switcher/fingerprint.h"

namespace quendrel {
namespace {

using std::filesystem::path;
using Outcome = Status<std::string>;

// The set file is replaced only once the complete copy stands beside it, so a failure leaves it as it was.
Outcome copy_back_one(State& state, const ChangedFile& file) {
    const path live = expand_path(file.target_path);
    // Without a trailing "/", so that the helper names lie beside a version folder, not inside it.
    const path version = name_of(file.alternative).empty() ? file.alternative
                                                           : parent_of(file.alternative) / name_of(file.alternative);
    const std::string pid = std::to_string(current_process_id());
    const path fresh = with_extension_appended(version, "bv-takeover-new-" + pid);
    const path previous = with_extension_appended(version, "bv-takeover-old-" + pid);
    const auto fail = [&](IoError error) { return Outcome::failure(copy_back_error(file, error)); };

    if (auto removed = remove_path(fresh); !removed) return fail(removed.error());
    if (auto removed = remove_path(previous); !removed) return fail(removed.error());
    if (auto copied = copy_path(live, fresh, file.kind == TargetKind::Folder); !copied) {
        remove_path(fresh);
        return fail(copied.error());
    }
    if (auto synced = file_ops().sync_file_system(fresh.parent_path()); !synced) {
        remove_path(fresh);
        return fail(synced.error());
    }
    if (path_exists(version)) {
        if (auto moved = file_ops().rename(version, previous); !moved) {
            remove_path(fresh);
            return fail(moved.error());
        }
        if (auto placed = file_ops().rename(fresh, version); !placed) {
            file_ops().rename(previous, version);
            remove_path(fresh);
            return fail(placed.error());
        }
    } else if (auto placed = file_ops().rename(fresh, version); !placed) {
        remove_path(fresh);
        return fail(placed.error());
    }
    file_ops().sync_folder(version.parent_path());
    remove_path(previous);
    if (const auto hash = content_hash(live)) state.applied[file.target_id] = *hash;
    return {};
}

}  // namespace

Status<std::string> adopt_edits(State& state, const std::vector<ChangedFile>& changed) {
    for (const ChangedFile& file : changed) {
        if (auto adopted = copy_back_one(state, file); !adopted) return adopted;
    }
    return {};
}

Status<std::string> adopt_edits_for_program(const std::vector<Program>& programs, State& state, Id program_id,
                                            const std::optional<std::vector<Id>>& ids) {
    return adopt_edits(state, list_changed_files(programs, state, program_id, ids));
}

std::string copy_back_error(const ChangedFile& file, IoError error) {
    return fill(bilingual("Übernehmen nach {} fehlgeschlagen: {}", "Failed to copy back to {}: {}"),
                   {file.alternative.native(), io_error_text(error)});
}

}  // namespace quendrel
