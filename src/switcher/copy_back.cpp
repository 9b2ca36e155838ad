#include "switcher/copy_back.h"

#include <cerrno>

#include "base/ui_language.h"
#include "paths/io_error.h"
#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "paths/stored_path.h"
#include "base/text_format.h"
#include "platform/process.h"
#include "platform/source_reader.h"
#include "switcher/file_tree.h"
#include "switcher/fingerprint.h"

namespace quendrel {
namespace {

using std::filesystem::path;
using Outcome = Status<std::string>;

// Said when the set's own file could not be put back after a failure: it is not lost, but renamed.
std::string previous_left_text(UiLanguage language, const path& previous) {
    return fill(bilingual(language, "Die bisherige Datei des Sets liegt jetzt unter {}.",
                          "The set's previous file was left at {}."),
                {previous.native()});
}

// Copies what the live target leads to into `to`, answering the fingerprint of the copy.
IoResult<Fingerprint> copy_live(FileOps& files, const path& live, const InFolder& to, TargetKind kind) {
    DirectSourceReader reader(files);
    auto walk = reader.walk(live);
    if (!walk) return IoResult<Fingerprint>::failure(walk.error());
    return copy_with_fingerprint(files, *walk.value(), to, kind == TargetKind::Folder);
}

// The set file is replaced only once the complete copy stands beside it, so a failure leaves it as it
// was. Everything happens in the set's folder, held open.
Outcome copy_back_one(FileOps& files, UiLanguage language, State& state, const ChangedFile& file) {
    const path live = expand_path(file.target_path);
    // Without a trailing "/", so that the helper names lie beside a version folder, not inside it.
    const path version = name_of(file.alternative).empty() ? file.alternative
                                                           : parent_of(file.alternative) / name_of(file.alternative);
    const std::string name = name_of(version).native();
    const std::string pid = std::to_string(current_process_id());
    const std::string fresh = helper_file_name(name, "bv-takeover-new-" + pid);
    const std::string previous = helper_file_name(name, "bv-takeover-old-" + pid);
    const path previous_path = parent_of(version) / previous;
    const auto fail = [&](IoError error) { return Outcome::failure(copy_back_error(language, file, error)); };
    if (name.empty()) return fail(IoError{EINVAL});
    auto opened = files.open_folder(parent_of(version));
    if (!opened) return fail(opened.error());
    const OpenFolder& folder = *opened.value();
    FolderOps& ops = files;
    const auto fail_keeping_previous = [&](IoError error) {
        return Outcome::failure(copy_back_error(language, file, error) + " " +
                                previous_left_text(language, previous_path));
    };
    const auto discard_fresh_and_fail = [&](IoError error) {
        best_effort(remove_entry(ops, folder, fresh));
        return fail(error);
    };

    if (auto removed = remove_entry(ops, folder, fresh); !removed) return fail(removed.error());
    if (auto removed = remove_entry(ops, folder, previous); !removed) return fail(removed.error());
    auto copied = copy_live(files, live, InFolder{&folder, fresh}, file.kind);
    if (!copied) return discard_fresh_and_fail(copied.error());
    if (auto synced = ops.sync_file_system(folder); !synced) return discard_fresh_and_fail(synced.error());
    auto existing = ops.entry_info(folder, name);
    if (!existing) return discard_fresh_and_fail(existing.error());
    const bool replacing = existing.value().type != EntryType::Missing;
    if (replacing) {
        if (auto moved = ops.rename(folder, name, folder, previous); !moved) return discard_fresh_and_fail(moved.error());
    }
    const auto put_previous_back_and_fail = [&](IoError error) {
        if (!replacing) return discard_fresh_and_fail(error);
        if (auto restored = ops.rename(folder, previous, folder, name); !restored) {
            best_effort(remove_entry(ops, folder, fresh));
            return fail_keeping_previous(error);
        }
        return discard_fresh_and_fail(error);
    };
    if (auto placed = ops.rename(folder, fresh, folder, name); !placed) return put_previous_back_and_fail(placed.error());
    // Until the folder is flushed the swap may not survive a power cut, so a failed flush undoes it.
    if (auto flushed = ops.sync_folder(folder); !flushed) {
        if (auto taken_back = ops.rename(folder, name, folder, fresh); !taken_back)
            return replacing ? fail_keeping_previous(flushed.error()) : fail(flushed.error());
        return put_previous_back_and_fail(flushed.error());
    }
    best_effort(remove_entry(ops, folder, previous));
    state.applied[file.target_id] = copied.value();
    return {};
}

}  // namespace

Status<std::string> adopt_edits(FileOps& files, UiLanguage language, State& state,
                                const std::vector<ChangedFile>& changed) {
    for (const ChangedFile& file : changed) {
        if (auto adopted = copy_back_one(files, language, state, file); !adopted) return adopted;
    }
    return {};
}

Status<std::string> adopt_edits_for_program(const CoreContext& core, const std::vector<Program>& programs,
                                            State& state, Id program_id, const std::optional<std::vector<Id>>& ids) {
    return adopt_edits(core.files, core.language(), state, list_changed_files(core, programs, state, program_id, ids));
}

std::string copy_back_error(UiLanguage language, const ChangedFile& file, IoError error) {
    return fill(bilingual(language, "Übernehmen nach {} fehlgeschlagen: {}", "Failed to copy back to {}: {}"),
                {file.alternative.native(), io_error_text(language, error)});
}

}  // namespace quendrel
