/*
 * Decides whether a chosen path may become a set's version of a program's target, giving either
 * success or one refusal text in the user's language. validate_set_file finds the program and the
 * target, then checks the entry's kind, the managed folder and overlap with every original, in
 * that order, so the first rule broken gives the message.
 */
#include "model/set_file_check.h"

#include "base/ui_language.h"
#include "base/text_format.h"
#include "model/find_by_id.h"
#include "paths/managed_folder.h"
#include "paths/path_compare.h"
#include "paths/stored_path.h"
#include "platform/file_ops.h"

namespace quendrel {
namespace {

using Check = Status<std::string>;

// Any failure to get the entry's info counts as missing, and an entry of any other type is refused
// too.
bool exists_as(FileOps& files, const std::filesystem::path& path, TargetKind kind) {
    auto info = files.resolved_info(path);
    if (!info) return false;
    return info.value().type == (kind == TargetKind::Folder ? EntryType::Folder : EntryType::File);
}

// The refusal names the kind the target needs, a folder or a file.
Check check_kind(FileOps& files, UiLanguage language, const std::filesystem::path& chosen, TargetKind kind) {
    if (exists_as(files, chosen, kind)) return {};
    if (kind == TargetKind::Folder)
        return Check::failure(
            fill(bilingual(language, "{} ist kein vorhandener Ordner.", "{} is not an existing folder."),
                 {chosen.native()}));
    return Check::failure(
        fill(bilingual(language, "{} ist keine vorhandene Datei.", "{} is not an existing file."), {chosen.native()}));
}

// Every target of every program is checked, not just the one being edited, so no program's
// original can serve as a set file.
Check check_apart_from_originals(UiLanguage language, const UserFolders& user, const std::vector<Program>& programs,
                                 const std::filesystem::path& chosen) {
    for (const Program& program : programs) {
        for (const Target& target : program.targets) {
            // Stored paths are expanded for the user before they are compared with the chosen
            // path.
            const std::filesystem::path original = expand_path(user, target.path);
            // Equality is tested before overlap so that an exact match gets its own message.
            if (paths_equal(original, chosen))
                return Check::failure(fill(bilingual(language, "{} ist selbst eine Originaldatei (Programm „{}“).",
                                                     "{} is itself an original file (program “{}”)."),
                                           {chosen.native(), program.name}));
            if (paths_overlap(original, chosen))
                return Check::failure(
                    fill(bilingual(language, "{} liegt innerhalb oder oberhalb des Originals {} (Programm „{}“).",
                                   "{} overlaps with the original {} (program “{}”)."),
                         {chosen.native(), original.native(), program.name}));
        }
    }
    return {};
}

}  // namespace

Status<std::string> validate_set_file(FileOps& files, UiLanguage language, const UserFolders& user,
                                      const std::vector<Program>& programs,
                                      Id program_id, Id target_id, const std::filesystem::path& chosen) {
    const Program* program = find_by_id(programs, program_id);
    if (program == nullptr)
        return Check::failure(bilingual(language, "Programm nicht gefunden.", "Program not found."));
    // The target is searched for only within the program found above.
    const Target* target = find_by_id(program->targets, target_id);
    if (target == nullptr) return Check::failure(bilingual(language, "Eintrag nicht gefunden.", "Entry not found."));
    if (auto kind = check_kind(files, language, chosen, target->kind); !kind) return kind;
    // Tested after the kind check, so a missing entry is reported as missing first.
    if (is_in_managed_folder(chosen))
        return Check::failure(bilingual(language, "Dateien im Ordner .quendrel werden von Quendrel verwaltet.",
                                        "Files inside the .quendrel folder are managed by Quendrel."));
    return check_apart_from_originals(language, user, programs, chosen);
}

}  // namespace quendrel
