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

// Said when the set's own file could not be put back after a failure: it is not lost, but renamed.
std::string previous_left_text(const path& previous) {
    return fill(bilingual("Die bisherige Datei des Sets liegt jetzt unter {}.", "The set's previous file was left at {}."),
                {previous.native()});
}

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
    const auto fail_keeping_previous = [&](IoError error) {
        return Outcome::failure(copy_back_error(file, error) + " " + previous_left_text(previous));
    };
    const auto discard_fresh_and_fail = [&](IoError error) {
        best_effort(remove_path(fresh));
        return fail(error);
    };

    if (auto removed = remove_path(fresh); !removed) return fail(removed.error());
    if (auto removed = remove_path(previous); !removed) return fail(removed.error());
    if (auto copied = copy_path(live, fresh, file.kind == TargetKind::Folder); !copied)
        return discard_fresh_and_fail(copied.error());
    if (auto synced = file_ops().sync_file_system(fresh.parent_path()); !synced)
        return discard_fresh_and_fail(synced.error());
    const bool replacing = path_exists(version);
    if (replacing) {
        if (auto moved = file_ops().rename(version, previous); !moved) return discard_fresh_and_fail(moved.error());
    }
    const auto put_previous_back_and_fail = [&](IoError error) {
        if (!replacing) return discard_fresh_and_fail(error);
        if (auto restored = file_ops().rename(previous, version); !restored) {
            best_effort(remove_path(fresh));
            return fail_keeping_previous(error);
        }
        return discard_fresh_and_fail(error);
    };
    if (auto placed = file_ops().rename(fresh, version); !placed) return put_previous_back_and_fail(placed.error());
    // Until the folder is flushed the swap may not survive a power cut, so a failed flush undoes it.
    if (auto flushed = file_ops().sync_folder(version.parent_path()); !flushed) {
        if (auto taken_back = file_ops().rename(version, fresh); !taken_back)
            return replacing ? fail_keeping_previous(flushed.error()) : fail(flushed.error());
        return put_previous_back_and_fail(flushed.error());
    }
    best_effort(remove_path(previous));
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
