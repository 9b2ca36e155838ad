/*
 * Checks validate_set_file, which decides whether a chosen file or folder may serve as a version
 * of one program's original. Each row runs in English and German against a fresh temporary tree.
 * The tree holds a file original, its .quendrel backup, another program's folder original and
 * candidate versions. An empty expected text means the choice is accepted.
 */
#include "model/set_file_check.h"

#include <gtest/gtest.h>

#include "base/ui_language.h"
#include "platform/user_folders.h"
#include "support/real_files.h"
#include "support/temp_folder.h"

namespace quendrel {
namespace {

using testing::real_files;
using testing::write_text;

struct Case {
    const char* label;
    Id program;
    Id target;
    std::string chosen;   // under the temporary folder
    std::string english;  // empty: accepted; {r} stands for the temporary folder
    std::string german;
};

// Makes gtest show the row's label instead of its bytes when a check fails.
void PrintTo(const Case& c, std::ostream* out) { *out << c.label; }

class ValidateSetFile : public ::testing::TestWithParam<Case> {};

std::string with_root(std::string text, const std::string& root) {
    // Replaces each {r} in turn until none is left.
    for (std::size_t at; (at = text.find("{r}")) != std::string::npos;) text.replace(at, 3, root);
    return text;
}

TEST_P(ValidateSetFile, RefusesWhatCannotServeAsAVersion) {
    const Case& c = GetParam();
    testing::TempFolder root;
    write_text(root / "game/a.ini", "original");
    write_text(root / "game/.quendrel/a.ini.bakbv", "backup");
    write_text(root / "editor/profile/inner.ini", "x");
    write_text(root / "versions/hard.ini", "version");
    write_text(root / "versions/dir/x", "x");
    // link.ini is a symbolic link to hard.ini, and the a_link_to_a_file row expects such a link to
    // be accepted.
    std::filesystem::create_symlink(root / "versions/hard.ini", root / "versions/link.ini");
    // Spiel's original is written through this variable as %QUENDREL_TEST_ROOT%/game/a.ini. The
    // the_original_itself row shows it is matched against the real path under root. The account
    // home is empty.
    const UserFolders user{{{"QUENDREL_TEST_ROOT", root.path().string()}}, ""};
    // Spiel has a file original, target 3. Editor has a folder original, target 5, written as a
    // plain absolute path.
    const std::vector<Program> programs{
        {1, "Spiel", {{3, "%QUENDREL_TEST_ROOT%/game/a.ini", TargetKind::File}}, {{2, "Default", std::nullopt, {}}}},
        {4, "Editor", {{5, root.path().string() + "/editor/profile", TargetKind::Folder}}, {{6, "Default", std::nullopt, {}}}},
    };
    const std::filesystem::path chosen = root / c.chosen;
    // Every row is checked in both languages with the same inputs.
    for (bool english : {true, false}) {
        const auto result = validate_set_file(real_files(), english ? UiLanguage::English : UiLanguage::German,
                                              user, programs, c.program, c.target, chosen);
        const std::string expected = with_root(english ? c.english : c.german, root.path().string());
        if (expected.empty()) {
            EXPECT_TRUE(result.ok()) << result.error();
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), expected);
        }
    }
}

// Target 5 belongs to program 4, so asking program 1 for it finds no entry. A file inside Editor's
// folder original and a folder holding Spiel's file original both count as overlapping.
const Case cases[] = {
    {"a_version_file", 1, 3, "versions/hard.ini", "", ""},
    {"a_link_to_a_file", 1, 3, "versions/link.ini", "", ""},
    {"a_version_folder", 4, 5, "versions/dir", "", ""},
    {"unknown_program", 9, 3, "versions/hard.ini", "Program not found.", "Programm nicht gefunden."},
    {"target_of_another_program", 1, 5, "versions/hard.ini", "Entry not found.", "Eintrag nicht gefunden."},
    {"folder_for_a_file", 1, 3, "versions/dir", "{r}/versions/dir is not an existing file.",
     "{r}/versions/dir ist keine vorhandene Datei."},
    {"missing_file", 1, 3, "versions/none.ini", "{r}/versions/none.ini is not an existing file.",
     "{r}/versions/none.ini ist keine vorhandene Datei."},
    {"file_for_a_folder", 4, 5, "versions/hard.ini", "{r}/versions/hard.ini is not an existing folder.",
     "{r}/versions/hard.ini ist kein vorhandener Ordner."},
    {"inside_the_managed_folder", 1, 3, "game/.quendrel/a.ini.bakbv",
     "Files inside the .quendrel folder are managed by Quendrel.",
     "Dateien im Ordner .quendrel werden von Quendrel verwaltet."},
    {"the_original_itself", 1, 3, "game/a.ini", "{r}/game/a.ini is itself an original file (program “Spiel”).",
     "{r}/game/a.ini ist selbst eine Originaldatei (Programm „Spiel“)."},
    {"inside_another_programs_folder", 1, 3, "editor/profile/inner.ini",
     "{r}/editor/profile/inner.ini overlaps with the original {r}/editor/profile (program “Editor”).",
     "{r}/editor/profile/inner.ini liegt innerhalb oder oberhalb des Originals {r}/editor/profile (Programm „Editor“)."},
    {"a_folder_holding_an_original", 4, 5, "game",
     "{r}/game overlaps with the original {r}/game/a.ini (program “Spiel”).",
     "{r}/game liegt innerhalb oder oberhalb des Originals {r}/game/a.ini (Programm „Spiel“)."},
};

// Each instantiated test is named by its row's label.
INSTANTIATE_TEST_SUITE_P(Table, ValidateSetFile, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace quendrel
