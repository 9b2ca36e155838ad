// Records that a switch cannot rely on are found when config.json is loaded: the file stays as the
// user wrote it, the load warns, and the programs they concern are refused until it is mended.

#include "model/record_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "base/ui_language.h"
#include "model/config_file.h"
#include "model/config_json.h"
#include "model/data_folder.h"
#include "support/case_name.h"

namespace quendrel {
namespace {

using testing::DataFolder;
using testing::read_text;
using testing::write_text;

// These are the program ids of sound_config. The refusal loop also asks about id 0, which names a
// program only in the program_id_0 row.
constexpr Id game = 1, editor = 7;

// Game (targets 2, 3; sets 4 Default, 5 A, 6 B) and Editor (target 8; sets 9 Default, 10 Dark).
Config sound_config() {
    // next_id is 10, the highest id the records below use.
    Config config;
    config.next_id = 10;
    // Game's set A has files for both targets 2 and 3, set B only for 2, and Default for none.
    config.programs.push_back({game,
                               "Game",
                               {{2, "/g/a.ini", TargetKind::File}, {3, "/g/prof", TargetKind::Folder}},
                               {{4, "Default", std::nullopt, {}},
                                {5, "A", std::nullopt, {{2, "/s/A/a.ini"}, {3, "/s/A/prof"}}},
                                {6, "B", std::nullopt, {{2, "/s/B/a.ini"}}}}});
    // Editor's Dark set gives the one version of target 8.
    config.programs.push_back(
        {editor, "Editor", {{8, "/e/e.ini", TargetKind::File}}, {{9, "Default", std::nullopt, {}}, {10, "Dark", std::nullopt, {{8, "/s/e.ini"}}}}});
    return config;
}

// One table row. spoil breaks a valid sound_config in one way, problem is the sentence expected as
// a bullet in the load warning and inside each refusal, and refused holds the ids that must be
// refused.
struct BadRecord {
    const char* name;
    std::function<void(Config&)> spoil;
    std::string problem;          // the sentence that names the record and why
    std::vector<Id> refused;      // the programs whose files are no longer switched
};

// The fixture gives each row its own DataFolder, so each config.json is written into a fresh
// temporary data folder.
class BadRecordOnLoad : public ::testing::TestWithParam<BadRecord> {
protected:
    DataFolder data;
};

TEST_P(BadRecordOnLoad, IsKeptAsWrittenWarnedAboutAndItsProgramRefused) {
    Config config = sound_config();
    GetParam().spoil(config);
    // Serializing the spoiled config with the program's own writer gives exactly the text the
    // loader must keep and later write back.
    const std::string written = serialize_config(config);
    write_text(data / "config.json", written);

    // A bad record does not fail the load; it only adds a warning.
    const auto loaded = load_config(data.context());
    ASSERT_TRUE(loaded) << loaded.error();
    // All problems go into one warning that starts with the file's path and lists each problem on
    // its own bullet line.
    ASSERT_EQ(loaded.value().warnings.size(), 1u);
    const std::string& warning = loaded.value().warnings.front();
    EXPECT_TRUE(warning.starts_with((data / "config.json").string() + " has entries that a switch cannot rely on."))
        << warning;
    EXPECT_NE(warning.find("\n\u2022 " + GetParam().problem), std::string::npos) << warning;
    // Nothing is dropped or repaired behind the user's back: saving writes what was read.
    EXPECT_EQ(read_text(data / "config.json"), written);
    // Serializing the loaded config gives back the written bytes, which shows the bad record was
    // neither dropped nor repaired.
    EXPECT_EQ(serialize_config(loaded.value().config), written);

    // Asks about every id that may name a program. After two_programs_share_an_id, both programs
    // answer to id 1 and none to 7, so only game is refused.
    for (const Id program : {Id{0}, game, editor}) {
        const auto refusal =
            switch_refusal(UiLanguage::English, data / "config.json", loaded.value().config.programs, program);
        const bool refused = std::ranges::find(GetParam().refused, program) != GetParam().refused.end();
        // value_or lets the failure message show the refusal text when one came where none was
        // expected.
        ASSERT_EQ(refusal.has_value(), refused) << program << ": " << refusal.value_or("");
        if (refused) {
            // A refusal names the config file and repeats the same problem sentence the warning
            // lists.
            EXPECT_NE(refusal->find(" are not switched until " + (data / "config.json").string() + " is corrected: "),
                      std::string::npos)
                << *refusal;
            EXPECT_NE(refusal->find(GetParam().problem), std::string::npos) << *refusal;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadRecordOnLoad,
    ::testing::Values(
        BadRecord{"two_sets_share_an_id", [](Config& c) { c.programs[0].sets[2].id = 5; },
                  "The config set \u201cB\u201d of \u201cGame\u201d has the id 5, as the config set \u201cA\u201d of "
                  "\u201cGame\u201d does.",
                  {game}},
        BadRecord{"two_programs_share_an_id", [](Config& c) { c.programs[1].id = game; },
                  "The program \u201cEditor\u201d has the id 1, as the program \u201cGame\u201d does.", {game}},
        BadRecord{"a_target_has_the_id_of_another_programs_target", [](Config& c) { c.programs[0].targets[1].id = 8; },
                  "The original /e/e.ini of \u201cEditor\u201d has the id 8, as the original /g/prof of "
                  "\u201cGame\u201d does.",
                  {game, editor}},
        BadRecord{"program_id_0", [](Config& c) { c.programs[1].id = 0; },
                  "The program \u201cEditor\u201d has the id 0.", {0}},
        BadRecord{"target_id_0", [](Config& c) { c.programs[0].targets[0].id = 0; },
                  "The original /g/a.ini of \u201cGame\u201d has the id 0.", {game}},
        BadRecord{"set_id_0", [](Config& c) { c.programs[1].sets[1].id = 0; },
                  "The config set \u201cDark\u201d of \u201cEditor\u201d has the id 0.", {editor}},
        BadRecord{"a_set_file_for_another_programs_target",
                  [](Config& c) { c.programs[0].sets[2].files[0].target = 8; },
                  "The config set \u201cB\u201d of \u201cGame\u201d has a file for the original with the id 8, which "
                  "\u201cGame\u201d does not have.",
                  {game}},
        BadRecord{"nul_in_a_target_path", [](Config& c) { c.programs[0].targets[0].path = std::string("/g/a\0.ini", 9); },
                  "The path /g/a\\u0000.ini of \u201cGame\u201d contains a control character.", {game}},
        BadRecord{"escape_in_a_set_file", [](Config& c) { c.programs[1].sets[1].files[0].path = "/s/\x1b[2Je.ini"; },
                  "The path /s/\\u001b[2Je.ini of \u201cEditor\u201d contains a control character.", {editor}},
        BadRecord{"c1_control_in_a_set_file",
                  [](Config& c) { c.programs[0].sets[1].files[1].path = "/s/A/pr\u0085of"; },
                  "The path /s/A/pr\\u0085of of \u201cGame\u201d contains a control character.", {game}},
        BadRecord{"a_target_that_is_another_programs_backup",
                  [](Config& c) { c.programs[1].targets[0].path = "/g/.quendrel/a.ini.bakbv"; },
                  "The path /g/.quendrel/a.ini.bakbv of \u201cEditor\u201d lies inside a .quendrel folder. Files "
                  "inside the .quendrel folder are managed by Quendrel.",
                  {editor}},
        BadRecord{"a_set_file_inside_a_managed_folder",
                  [](Config& c) { c.programs[0].sets[2].files[0].path = "%HOME%/.quendrel/kept/a.ini"; },
                  "The path %HOME%/.quendrel/kept/a.ini of \u201cGame\u201d lies inside a .quendrel folder. Files "
                  "inside the .quendrel folder are managed by Quendrel.",
                  {game}}),
    testing::case_name);

// Game's Default set is given a file with a NUL in its path for Editor's target 8. Either fault
// would be reported in any other set, yet no problem is found.
TEST(RecordChecks, TheDefaultSetsFilesAreNeverUsedAndNotChecked) {
    Config config = sound_config();
    config.programs[0].sets[0].files.push_back({8, std::string("/x\0", 3)});
    EXPECT_TRUE(record_problems(UiLanguage::English, config.programs).empty());
}

TEST(RecordChecks, AManagedFolderIsNamedInGerman) {
    Config config = sound_config();
    // Game's file original is moved under a .quendrel folder, and the problem is reported against
    // Game in German wording and quotation marks.
    config.programs[0].targets[0].path = "/e/.quendrel/e.ini.bakbv";
    const auto problems = record_problems(UiLanguage::German, config.programs);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].text,
              "Der Pfad /e/.quendrel/e.ini.bakbv von \u201eGame\u201c liegt in einem Ordner .quendrel. Dateien im "
              "Ordner .quendrel werden von Quendrel verwaltet.");
}

TEST(RecordChecks, TheRefusalIsWordedInGerman) {
    Config config = sound_config();
    config.programs[0].sets[2].id = 5;
    // switch_refusal is given no file access, so the path here only appears in the text.
    const auto refusal = switch_refusal(UiLanguage::German, "/data/config.json", config.programs, game);
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(refusal->starts_with("Die Dateien von \u201eGame\u201c werden nicht umgeschaltet, bis ")) << *refusal;
    EXPECT_TRUE(refusal->ends_with(" korrigiert ist: Das Configset \u201eB\u201c von \u201eGame\u201c hat die ID 5, "
                                   "wie auch das Configset \u201eA\u201c von \u201eGame\u201c."))
        << *refusal;
}

}  // namespace
}  // namespace quendrel
