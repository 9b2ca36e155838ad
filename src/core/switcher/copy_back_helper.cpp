/*
 * Works on the folder of a set's file during a copy-back or its later cleanup. reach_set_folder
 * opens the folder, check_set_folder refuses it when others could swap the helper, and
 * helper_to_keep picks keeping or removing. keep_helper or remove_helper then acts on that choice,
 * and kept_note words why a file was kept. Nothing here flushes the folder, so the caller syncs it
 * after acting.
 */
#include "switcher/copy_back_helper.h"

#include <cerrno>

#include "base/text_format.h"
#include "paths/path_parts.h"
#include "switcher/file_tree.h"
#include "switcher/entry_identity.h"
#include "switcher/trusted_walk.h"

namespace quendrel {

using std::filesystem::path;

// Only the walk's message survives a failure. An empty optional, meaning the folder does not
// exist, is passed on as success.
Result<std::optional<FolderHandle>, std::string> reach_set_folder(FolderOps& ops, FolderTrust& trust,
                                                                  UiLanguage language, const path& folder) {
    auto walked = walk_to_folder(ops, language, folder, &trust);
    if (!walked) return Result<std::optional<FolderHandle>, std::string>::failure(walked.error().message);
    return std::move(walked.value());
}

Status<std::string> check_set_folder(FolderTrust& trust, UiLanguage language, const path& folder_path,
                                     const OpenFolder& open, const EntryInfo& folder, const EntryInfo& entry) {
    // `why` is empty when no one else can write the folder. The folder also passes when
    // keeps_entries holds despite other writers. Otherwise the refusal names the path and that
    // reason.
    const auto why = trust.other_writers(open, folder);
    if (!why || trust.keeps_entries(open, folder, entry)) return {};
    return Status<std::string>::failure(
        fill(bilingual(language,
                       "{}: Hierhin wird nichts übernommen: {}, und andere könnten die Dateien darin austauschen.",
                       "{}: Copying back is refused here: {}, and others could swap the files in it."),
             {folder_path.native(), *why}));
}

bool helper_to_keep(FolderOps& ops, const OpenFolder& folder, const EntryInfo& helper, const CopyBackRecord& record,
                    HelperHolds holds) {
    // Without a recorded set-file identity, the helper cannot be shown to be the set's file and
    // counts as not it. An error while comparing keeps the helper, because removing what may be
    // the set's own file would lose it.
    auto recorded = record.set_file_identity ? is_recorded_entry(ops, *record.set_file_identity, helper, folder)
                                             : IoResult<bool>(false);
    if (!recorded) return true;
    const bool the_set_file = recorded.value();
    // The copy is always removed. A known set file is kept when the record says so, or when the
    // helper is not the recorded file, which means it was replaced during the run. After a crash,
    // the helper is kept only when it is both marked to keep and shown to be the recorded file;
    // otherwise it is taken for the copy.
    switch (holds) {
    case HelperHolds::TheCopy: return false;
    case HelperHolds::TheSetFile: return record.keep || !the_set_file;
    case HelperHolds::NotKnown: return record.keep && the_set_file;
    }
    return true;
}

IoResult<std::string> keep_helper(FolderOps& ops, const OpenFolder& folder, const CopyBackRecord& record) {
    // If "x.kept" is taken, the second pass tries "x.kept-2", then "x.kept-3". Only EEXIST moves
    // on; any other failure ends with its error.
    for (int number = 1;; ++number) {
        const std::string name = number == 1 ? record.kept : record.kept + "-" + std::to_string(number);
        // Never over an entry: a name taken meanwhile, by anyone, stays as it is.
        auto moved = ops.rename(folder, record.helper, folder, name);
        if (!moved && moved.error().code == EEXIST) continue;
        if (!moved) return IoResult<std::string>::failure(moved.error());
        return name;
    }
}

IoStatus remove_helper(FolderOps& ops, const OpenFolder& folder, const CopyBackRecord& record) {
    return remove_entry(ops, folder, record.helper);
}

std::string kept_note(UiLanguage language, const CopyBackRecord& record, const path& kept) {
    // The flags are checked in this order, so a record with both flags gets the not-from-set-file
    // text.
    if (record.copy_not_from_set_file)
        return fill(bilingual(language,
                              "Die Datei des Sets {} wurde als {} aufbewahrt: Nichts zeigt, dass das, was in sie "
                              "übernommen wurde, aus ihr stammt (state.json kann älter sein als die Dateien, oder "
                              "die Datei wurde neu gespeichert).",
                              "The set's file {} was kept as {}: nothing shows that what was copied back into it "
                              "came from it (state.json may be older than the files, or the file was saved anew)."),
                    {record.set_file.native(), kept.native()});
    if (record.copy_is_another_version)
        return fill(bilingual(language,
                              "Die Datei des Sets {} wurde als {} aufbewahrt: Was in sie übernommen wurde, ist "
                              "womöglich eine andere Version des Ziels (die Datei eines anderen Configsets oder das "
                              "Original) und keine Bearbeitung von ihr.",
                              "The set's file {} was kept as {}: what was copied back into it may be another version "
                              "of the target (another config set's file or the original) rather than an edit of it."),
                    {record.set_file.native(), kept.native()});
    return fill(bilingual(language,
                          "Die Datei des Sets {} war seit dem Anwenden geändert worden; sie wurde als {} "
                          "aufbewahrt, bevor die Änderungen übernommen wurden.",
                          "The set's file {} had been changed since it was applied; it was kept as {} before the "
                          "edits were copied back."),
                {record.set_file.native(), kept.native()});
}

}  // namespace quendrel
