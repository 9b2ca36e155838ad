/*
 * Cleans up after copy-backs that were killed partway, as listed in the record file in the data
 * folder. copy_backs_left reads and parses that file, moving an unparsable one aside with a note.
 * settle_interrupted_copy_back runs clear_left_helper for each listed copy-back: it reaches the
 * set's folder, removes or keeps the helper, then syncs the folder. Entries whose clearing failed
 * are written back for the next run, and every outcome comes back as user-facing notes.
 */
#include "switcher/copy_back_leftovers.h"

#include "base/text_format.h"
#include "base/ui_language.h"
#include "model/data_file.h"
#include "paths/io_error.h"
#include "paths/path_parts.h"
#include "switcher/copy_back_helper.h"
#include "switcher/copy_back_record.h"

namespace quendrel {
namespace {

using std::filesystem::path;
using Notes = std::vector<std::string>;

std::string not_cleared_note(UiLanguage language, const path& set_file, const std::string& why) {
    return fill(bilingual(language,
                          "Was ein unterbrochenes Übernehmen neben {} hinterließ, konnte nicht aufgeräumt werden: {} "
                          "Beim nächsten Wechsel wird es erneut versucht.",
                          "What an interrupted copy-back left beside {} could not be cleared: {} It is tried again "
                          "at the next switch."),
                {set_file.native(), why});
}

// Clears the helper in the set's folder; the note of what could not be done, or of a file kept.
Status<std::string> clear_left_helper(const CoreContext& core, const CopyBackRecord& record, Notes& notes) {
    const UiLanguage language = core.language();
    const auto failed = [&](IoError error) { return Status<std::string>::failure(io_error_text(language, error)); };
    FolderTrust trust(core.files, core.identity.user, language);
    const path folder_path = parent_of(record.set_file);
    auto reached = reach_set_folder(core.files, trust, language, folder_path);
    if (!reached) return Status<std::string>::failure(reached.error());
    if (!reached.value()) return {};  // the folder is gone, and with it what was left there
    const OpenFolder& folder = **reached.value();
    auto helper = core.files.entry_info(folder, record.helper);
    if (!helper) return failed(helper.error());
    // A missing helper leaves nothing to clear, so the entry can be dropped.
    if (helper.value().type == EntryType::Missing) return {};
    auto folder_info = core.files.folder_info(folder);
    if (!folder_info) return failed(folder_info.error());
    // This check comes before any rename or removal, so a refused folder is left untouched and its
    // entry stays listed.
    if (auto refused = check_set_folder(trust, language, folder_path, folder, folder_info.value(), helper.value()); !refused)
        return refused;
    // After a crash it is not known whether the swap happened, so NotKnown is passed. Unless the
    // helper is shown to be the set file marked to keep, it is removed as the copy.
    if (!helper_to_keep(core.files, folder, helper.value(), record, HelperHolds::NotKnown)) {
        if (auto removed = remove_helper(core.files, folder, record); !removed) return failed(removed.error());
    } else {
        auto kept = keep_helper(core.files, folder, record);
        if (!kept) return failed(kept.error());
        notes.push_back(kept_note(language, record, folder_path / kept.value()));
    }
    // The record goes only once that is durable.
    if (auto flushed = core.files.sync_folder(folder); !flushed) return failed(flushed.error());
    return {};
}

}  // namespace

Result<CopyBackRecords, std::string> copy_backs_left(const CoreContext& core, Notes& notes) {
    using Left = Result<CopyBackRecords, std::string>;
    const UiLanguage language = core.language();
    auto text = read_copy_back_record_text(core);
    if (!text) return Left::failure(text.error());
    // No record file means there is nothing to clear.
    if (!text.value()) return CopyBackRecords{};
    auto records = parse_copy_back_records(*text.value());
    // Text that does not parse is moved aside rather than failing, and an empty list is returned.
    // The note says where the text went.
    if (records) return std::move(*records);
    auto moved = move_aside_corrupted(core, core.data_folder / copy_back_record_file_name,
                                      bilingual(language, "kein Protokoll eines Übernehmens", "not the record of a copy-back"));
    if (!moved) return Left::failure(moved.error());
    notes.push_back(moved.value());
    return CopyBackRecords{};
}

Notes settle_interrupted_copy_back(const CoreContext& core) {
    Notes notes;
    auto left = copy_backs_left(core, notes);
    // If the record cannot be read or moved aside, that error is the only note, and nothing is
    // cleared or rewritten.
    if (!left) return {left.error()};
    CopyBackRecords still;
    for (const CopyBackRecord& record : left.value()) {
        if (auto cleared = clear_left_helper(core, record, notes); !cleared) {
            notes.push_back(not_cleared_note(core.language(), record.set_file, cleared.error()));
            // Kept in `still` so this copy-back is listed again for the next run.
            still.push_back(record);
        }
    }
    // Not rewritten, the record lists a helper cleared already, where the next run finds nothing.
    if (still != left.value()) best_effort(write_copy_back_records(core, still));
    return notes;
}

}  // namespace quendrel
