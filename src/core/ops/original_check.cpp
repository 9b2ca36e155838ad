/*
 * Decides whether a chosen path may become a new original, returning success or a failure that
 * carries a sentence in the user's language. check_new_original first refuses anything inside a
 * managed folder. It then walks the programs in order and, for each, compares the path with that
 * program's originals and then with every set's versions. The first clash found is the one
 * reported.
 */
#include "ops/original_check.h"

#include "base/ui_language.h"
#include "base/text_format.h"
#include "paths/managed_folder.h"
#include "paths/path_compare.h"
#include "paths/stored_path.h"

namespace quendrel {
namespace {

using Check = Status<std::string>;

// Target paths are stored in short form and are expanded before comparing. An exact match is
// tested before overlap so that it is reported as already registered rather than as an overlap.
Check check_against_originals(UiLanguage language, const UserFolders& user, const Program& program,
                              const std::filesystem::path& chosen) {
    for (const Target& target : program.targets) {
        const std::filesystem::path original = expand_path(user, target.path);
        if (paths_equal(chosen, original))
            return Check::failure(
                fill(bilingual(language, "{} ist bereits in „{}“ eingetragen.", "{} is already registered in “{}”."),
                     {chosen.native(), program.name}));
        if (paths_overlap(chosen, original))
            return Check::failure(
                fill(bilingual(language, "{} überschneidet sich mit dem vorhandenen Original {} (Programm „{}“).",
                               "{} overlaps with the existing original {} (program “{}”)."),
                     {chosen.native(), original.native(), program.name}));
    }
    return {};
}

Check check_against_versions(UiLanguage language, const UserFolders& user, const Program& program,
                             const std::filesystem::path& chosen) {
    for (const ConfigSet& set : program.sets) {
        for (const Alternative& version : set.files) {
            // Versions get only the overlap test, and the message names both the program and the
            // set that holds the clashing version.
            if (paths_overlap(chosen, expand_path(user, version.path)))
                return Check::failure(
                    fill(bilingual(language, "{} wird bereits als Version im Set „{}“ / „{}“ verwendet.",
                                   "{} is already used as a version in set “{}” / “{}”."),
                         {chosen.native(), program.name, set.name}));
        }
    }
    return {};
}

}  // namespace

Status<std::string> check_new_original(UiLanguage language, const UserFolders& user, const std::vector<Program>& programs,
                                       const std::filesystem::path& chosen) {
    if (is_in_managed_folder(chosen))
        return Check::failure(bilingual(language, "Dateien im Ordner .quendrel werden von Quendrel verwaltet.",
                                        "Files inside the .quendrel folder are managed by Quendrel."));
    for (const Program& program : programs) {
        if (auto checked = check_against_originals(language, user, program, chosen); !checked) return checked;
        if (auto checked = check_against_versions(language, user, program, chosen); !checked) return checked;
    }
    // An empty Status means the path passed every check.
    return {};
}

}  // namespace quendrel
