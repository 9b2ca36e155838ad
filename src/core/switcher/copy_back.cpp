#include "switcher/copy_back.h"

#include <algorithm>
#include <cerrno>
#include <functional>

#include "base/text_format.h"
#include "base/ui_language.h"
#include "paths/io_error.h"
#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "paths/stored_path.h"
#include "platform/process.h"
#include "platform/source_reader.h"
#include "switcher/copy_back_helper.h"
#include "switcher/copy_back_leftovers.h"
#include "switcher/copy_back_record.h"
#include "switcher/fingerprint.h"

namespace quendrel {
namespace {

using std::filesystem::path;
using Adopted = Result<CopyBackNotes, std::string>;

// Without a trailing "/", so that the helper names lie beside a version folder, not inside it.
path set_file_of(const ChangedFile& file) {
    const path& version = file.alternative;
    return name_of(version).empty() ? version : parent_of(version) / name_of(version);
}

std::string with_notes(std::string text, const CopyBackNotes& notes) {
    for (const std::string& note : notes) text += "\n" + note;
    return text;
}

// Copies what the live target leads to into `to`, answering the fingerprint of the copy.
IoResult<Fingerprint> copy_live(FileOps& files, const path& live, const InFolder& to, TargetKind kind) {
    DirectSourceReader reader(files);
    auto walk = reader.walk(live);
    if (!walk) return IoResult<Fingerprint>::failure(walk.error());
    return copy_with_fingerprint(files, *walk.value(), to, kind == TargetKind::Folder);
}

// Whether the set's file holds what was applied from it; one that cannot be read may not.
bool unchanged_since_applied(FileOps& files, const State& state, const ChangedFile& file, const path& set_file) {
    const auto applied = state.applied.find(file.target_id);
    return applied != state.applied.end() && content_hash(files, set_file) == applied->second;
}

// The helper's name: the first of "{name}.bv-takeover-new-{pid}", "-2", "-3", ... that nothing has. An
// entry there is no leftover of a copy-back (the records of those are settled before), and whatever it
// is, it stays.
IoResult<std::string> free_helper_name(FolderOps& ops, const OpenFolder& folder, const std::string& name) {
    const std::string base = helper_file_name(name, "bv-takeover-new-" + std::to_string(current_process_id()));
    for (int number = 1;; ++number) {
        std::string helper = number == 1 ? base : base + "-" + std::to_string(number);
        auto there = ops.entry_info(folder, helper);
        if (!there) return IoResult<std::string>::failure(there.error());
        if (there.value().type == EntryType::Missing) return helper;
    }
}

IoResult<CopyBackRecord> plan_of(FileOps& files, const OpenFolder& folder, const State& state, const ChangedFile& file,
                                 const path& set_file, const EntryInfo& existing) {
    const std::string name = name_of(set_file).native();
    auto helper = free_helper_name(files, folder, name);
    if (!helper) return IoResult<CopyBackRecord>::failure(helper.error());
    CopyBackRecord record{set_file, std::move(helper.value()), helper_file_name(name, "kept"), std::nullopt, false};
    if (existing.type != EntryType::Missing) {
        record.set_file_identity = identity_of(existing);
        record.keep = !unchanged_since_applied(files, state, file, set_file);
        // An edit takes the place of what the set's file held only where it was made from it.
        if (!record.keep && !file.from_set_file) record.keep = record.copy_not_from_set_file = true;
    }
    return record;
}

// Whether the version `other` may hold what the copy, with the fingerprint `copied`, holds: it does, or
// it cannot be read to tell. One that is not there holds nothing.
bool may_hold(FileOps& files, const path& other, Fingerprint copied) {
    DirectSourceReader reader(files);
    auto walk = reader.walk(other);
    if (!walk) return walk.error().code != ENOENT && walk.error().code != ENOTDIR;
    const auto held = content_hash(files, *walk.value());
    return !held || *held == copied;
}

// Whether the copy, with the fingerprint `copied`, may be one of the target's other versions.
bool copy_may_be_another_version(FileOps& files, const ChangedFile& file, Fingerprint copied) {
    return std::ranges::any_of(file.other_versions, [&](const path& other) { return may_hold(files, other, copied); });
}

// Whether the live target holds what one of its other versions holds: then it is no edit (a state.json
// older than the files made it look like one) and nothing is copied back. Where the two cannot be
// compared, nothing is copied back either: the error says why.
IoResult<bool> live_is_another_version(FileOps& files, const ChangedFile& file, const path& live) {
    if (file.other_versions.empty()) return false;
    const auto now = fingerprint_of(files, live);
    if (!now) return IoResult<bool>::failure(now.error());
    if (!now.value()) return false;
    for (const path& other : file.other_versions) {
        const auto held = fingerprint_of(files, other);
        if (!held) return IoResult<bool>::failure(held.error());
        if (held.value() == now.value()) return true;
    }
    return false;
}

// Runs once the copy is made, before the swap, with the copy's fingerprint.
using BeforeSwap = std::function<IoStatus(Fingerprint copied)>;

// Why putting the copy in place failed; `at_swap`: the swap of the copy with the set's file did.
struct PlacingFailure {
    IoError error;
    bool at_swap = false;
};

// Copies the live target beside the set's file and swaps the two in one step; where the set's file
// is missing, the copy takes its name, never over anything. The copy-back counts only once the folder
// is flushed: a swap that a crash could still take back must not be recorded as done. `holds` tells
// what is left under the helper's name.
Result<Fingerprint, PlacingFailure> put_copy_in_place(FileOps& files, const OpenFolder& folder, const path& live,
                                                      const ChangedFile& file, const CopyBackRecord& record,
                                                      const BeforeSwap& before_swap, HelperHolds& holds) {
    using Placed = Result<Fingerprint, PlacingFailure>;
    const std::string name = name_of(record.set_file).native();
    const bool replacing = record.set_file_identity.has_value();
    const auto swap = [&](bool back) {
        if (replacing) return files.exchange(folder, record.helper, folder, name);
        return back ? files.rename(folder, name, folder, record.helper) : files.rename(folder, record.helper, folder, name);
    };
    holds = HelperHolds::TheCopy;
    auto copied = copy_live(files, live, InFolder{&folder, record.helper}, file.kind);
    if (!copied) return Placed::failure({copied.error()});
    if (auto ready = before_swap(copied.value()); !ready) return Placed::failure({ready.error()});
    if (auto synced = files.sync_file_system(folder); !synced) return Placed::failure({synced.error()});
    if (auto swapped = swap(false); !swapped) return Placed::failure({swapped.error(), true});
    holds = HelperHolds::TheSetFile;
    if (auto flushed = files.sync_folder(folder); !flushed) {
        // Taken back, so that the failure reported is what the files show.
        if (swap(true)) holds = HelperHolds::TheCopy;
        return Placed::failure({flushed.error()});
    }
    return copied.value();
}

// Clears the helper now, and answers whether its record can go. What cannot be cleared stays in the
// record, which the next run clears as it says; but a set's file replaced while the copy-back ran, which
// the record does not know of, stays under the helper's name if it cannot be moved, and the note says so.
bool clear_helper_now(const CoreContext& core, const OpenFolder& folder, const CopyBackRecord& record,
                      HelperHolds holds, CopyBackNotes& notes) {
    auto helper = core.files.entry_info(folder, record.helper);
    if (!helper) return false;
    if (helper.value().type != EntryType::Missing) {
        if (helper_to_keep(core.files, folder, helper.value(), record, holds)) {
            auto kept = keep_helper(core.files, folder, record);
            if (!kept && helper_to_keep(core.files, folder, helper.value(), record, HelperHolds::NotKnown)) return false;
            const path kept_as = parent_of(record.set_file) / (kept ? kept.value() : record.helper);
            notes.push_back(kept_note(core.language(), record, kept_as));
            if (!kept) return true;
        } else if (!remove_helper(core.files, folder, record)) {
            return false;
        }
        if (!core.files.sync_folder(folder)) return false;
    }
    return true;
}

// The set's folder, held open, and what is at the set file's name in it.
struct SetFolder {
    FolderHandle folder;
    EntryInfo existing;
};

Result<SetFolder, std::string> open_set_folder(const CoreContext& core, const ChangedFile& file, const path& set_file) {
    using Opened = Result<SetFolder, std::string>;
    const UiLanguage language = core.language();
    const path folder_path = parent_of(set_file);
    const auto fail = [&](IoError error) { return Opened::failure(copy_back_error(language, file, error)); };
    FolderTrust trust(core.files, core.identity.user, language);
    auto reached = reach_set_folder(core.files, trust, language, folder_path);
    if (!reached) return Opened::failure(reached.error());
    if (!reached.value()) return fail(IoError{ENOENT});
    FolderHandle folder = std::move(*reached.value());
    auto folder_info = core.files.folder_info(*folder);
    if (!folder_info) return fail(folder_info.error());
    auto existing = core.files.entry_info(*folder, name_of(set_file).native());
    if (!existing) return fail(existing.error());
    if (auto refused = check_set_folder(trust, language, folder_path, *folder, folder_info.value(), existing.value()); !refused)
        return Opened::failure(refused.error());
    return SetFolder{std::move(folder), existing.value()};
}

// A copy that holds what another version of the target holds is no edit of the set's file (a state.json
// older than the files makes it look like one), nor one that cannot be compared with another version:
// the set's file is kept, which the record, the last of `left`, says before the swap.
IoStatus keep_set_file_unless_edit(const CoreContext& core, const ChangedFile& file, Fingerprint copied,
                                   CopyBackRecord& record, CopyBackRecords& left) {
    // A set's file changed since it was applied is kept as that; one kept for want of a sign of where
    // the live target came from is told more exactly.
    const bool kept_as_changed = record.keep && !record.copy_not_from_set_file;
    if (kept_as_changed || !record.set_file_identity || !copy_may_be_another_version(core.files, file, copied)) return {};
    record.keep = record.copy_is_another_version = true;
    record.copy_not_from_set_file = false;
    left.back() = record;
    return write_copy_back_records(core, left);
}

std::string copy_back_failure_text(UiLanguage language, const ChangedFile& file, const std::string& reason) {
    return fill(bilingual(language, "Übernehmen nach {} fehlgeschlagen: {}", "Failed to copy back to {}: {}"),
                {file.alternative.native(), reason});
}

// The set's file is never without its name, not even for a moment: where its file system cannot swap,
// nothing is copied back, and the message says why.
std::string placing_error(UiLanguage language, const ChangedFile& file, const PlacingFailure& failure) {
    if (!failure.at_swap || !cannot_exchange(failure.error)) return copy_back_error(language, file, failure.error);
    return copy_back_failure_text(language, file,
                                  bilingual(language,
                                            "Dieses Dateisystem kann zwei Einträge nicht in einem Schritt tauschen, und "
                                            "die Datei des Sets würde dazwischen ihren Namen verlieren.",
                                            "This file system cannot swap two entries in one step, and the set's file "
                                            "would lose its name in between."));
}

// `left` lists the copy-backs whose helpers are still to be cleared; this one's joins them in the
// record, and leaves again once its helper is cleared.
Adopted copy_back_one(const CoreContext& core, State& state, const ChangedFile& file, CopyBackRecords& left) {
    const auto fail = [&](IoError error) { return Adopted::failure(copy_back_error(core.language(), file, error)); };
    const path set_file = set_file_of(file);
    if (name_of(set_file).empty()) return fail(IoError{EINVAL});
    const path live = expand_path(core.folders, file.target_path);
    auto another = live_is_another_version(core.files, file, live);
    if (!another) return fail(another.error());
    if (another.value()) return CopyBackNotes{};
    auto opened = open_set_folder(core, file, set_file);
    if (!opened) return Adopted::failure(opened.error());
    const OpenFolder& folder = *opened.value().folder;

    auto planned = plan_of(core.files, folder, state, file, set_file, opened.value().existing);
    if (!planned) return fail(planned.error());
    CopyBackRecord record = std::move(planned.value());
    left.push_back(record);
    if (auto written = write_copy_back_records(core, left); !written) {
        left.pop_back();
        return Adopted::failure(copy_back_failure_text(
            core.language(), file,
            data_file_error_text(core.language(), core.data_folder, core.data_folder / copy_back_record_file_name,
                                 written.error())));
    }
    const BeforeSwap keep_unless_edit = [&](Fingerprint copied) {
        return keep_set_file_unless_edit(core, file, copied, record, left);
    };
    HelperHolds holds = HelperHolds::TheCopy;
    auto placed = put_copy_in_place(core.files, folder, live, file, record, keep_unless_edit, holds);
    CopyBackNotes notes;
    if (clear_helper_now(core, folder, record, holds, notes)) {
        left.pop_back();
        // Not rewritten, the record lists a helper cleared already, where the next run finds nothing.
        best_effort(write_copy_back_records(core, left));
    }
    if (!placed) return Adopted::failure(with_notes(placing_error(core.language(), file, placed.error()), notes));
    state.applied[file.target_id] = placed.value();
    return notes;
}

}  // namespace

Result<CopyBackNotes, std::string> adopt_edits(const CoreContext& core, State& state,
                                               const std::vector<ChangedFile>& changed) {
    CopyBackNotes notes;
    if (changed.empty()) return notes;
    auto left = copy_backs_left(core, notes);
    if (!left) return Adopted::failure(left.error());
    for (const ChangedFile& file : changed) {
        auto adopted = copy_back_one(core, state, file, left.value());
        if (!adopted) return Adopted::failure(with_notes(adopted.error(), notes));
        notes.insert(notes.end(), adopted.value().begin(), adopted.value().end());
    }
    return notes;
}

Result<CopyBackNotes, std::string> adopt_edits_for_program(const CoreContext& core,
                                                           const std::vector<Program>& programs, State& state,
                                                           Id program_id, const std::optional<std::vector<Id>>& ids) {
    return adopt_edits(core, state, list_changed_files(core, programs, state, program_id, ids));
}

std::string copy_back_error(UiLanguage language, const ChangedFile& file, IoError error) {
    return copy_back_failure_text(language, file, io_error_text(language, error));
}

}  // namespace quendrel
