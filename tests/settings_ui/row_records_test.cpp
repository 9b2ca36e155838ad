/*
 * Checks the functions that turn programs, config sets and state into display rows and summary
 * texts: mapping, set, original and program rows, the mapping and hotkey summaries, and hotkey key
 * names. The fixture builds one program on files in a temp folder, so rows can report which
 * originals and versions exist on disk. The summary tests build their programs in memory only.
 * Parameterised cases run once per table entry and are named by their name field through
 * case_name. Each expected string shows both the chosen language and how a count picks singular or
 * plural wording.
 */
#include "settings_ui/row_records.h"

#include <gtest/gtest.h>

#include "base/ui_language.h"
#include "settings_ui/model_fixtures.h"
#include "support/case_name.h"
#include "support/temp_folder.h"

namespace quendrel {
namespace {

using testing::config_set;
using testing::file_target;
using testing::program;
using testing::TempFolder;
using testing::write_text;

// Gives each test a fresh temp folder, and sample() writes into it, so rows built from the sample
// see real files.
class RowRecordsTest : public ::testing::Test {
protected:
    // Three targets, of which `a` and `b` exist; the set "Night" replaces a and c.
    Program sample() {
        // Only live/a.conf, live/b.conf and Night's version of a exist; live/c.conf and
        // night/c.conf are never written, which the missing flags in the tests below rely on.
        write_text(folder / "live/a.conf", "a");
        write_text(folder / "live/b.conf", "b");
        write_text(folder / "night/a.conf", "night a");
        // Program 1 "Editor" with targets 10, 11 and 12, and three sets: 2 (Default, no files), 3
        // (Night, replacing 10 and 12, with its hotkey spelt in German key names) and 4 (Empty, no
        // files, hotkey Alt+1).
        return program(1, "Editor",
                       {file_target(10, folder / "live/a.conf"), file_target(11, folder / "live/b.conf"),
                        file_target(12, folder / "live/c.conf")},
                       {config_set(2, "Default"),
                        config_set(3, "Night",
                                   {{10, (folder / "night/a.conf").string()}, {12, (folder / "night/c.conf").string()}},
                                   "Strg+Umschalt+K"),
                        config_set(4, "Empty", {}, "Alt+1")});
    }

    // Held as a member so the paths in sample() and the test's own paths share one root.
    TempFolder folder;
};

// One mapping_summary case: how many targets the program has, how many of them the chosen set
// replaces, whether the Default set is summarised instead, and the expected English text.
struct SummaryCase {
    const char* name;
    int targets;
    int replaced;
    bool default_set;
    std::string english;
};

class MappingSummaryTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(MappingSummaryTest, CountsTheReplacedTargets) {
    const SummaryCase& c = GetParam();
    Program p = program(1, "P", {}, {config_set(2, "Default"), config_set(3, "Set")});
    // Targets get ids 10, 11 and so on, and the set replaces the first `replaced` of them. For
    // one_of_three the set holds id 10 only, giving "1 of 3 entries replaced".
    for (int i = 0; i < c.targets; ++i) p.targets.push_back(file_target(static_cast<Id>(10 + i), "/x/" + std::to_string(i)));
    for (int i = 0; i < c.replaced; ++i) p.sets[1].files.push_back({static_cast<Id>(10 + i), "/y/" + std::to_string(i)});
    // Set index 0 is Default and index 1 the ordinary set, so default_set picks which of the two
    // is summarised.
    EXPECT_EQ(mapping_summary(UiLanguage::English, p, p.sets[c.default_set ? 0 : 1]), c.english);
}

// Default has its own text even when targets exist. With zero replacements, "No original files"
// (no targets) is kept apart from "All entries stay original". The singular "entry" appears only
// when there is one target.
INSTANTIATE_TEST_SUITE_P(Cases, MappingSummaryTest,
                         ::testing::Values(SummaryCase{"default_set", 2, 0, true, "Uses all original files"},
                                           SummaryCase{"no_targets", 0, 0, false, "No original files"},
                                           SummaryCase{"none_replaced", 3, 0, false, "All entries stay original"},
                                           SummaryCase{"one_of_one", 1, 1, false, "1 of 1 entry replaced"},
                                           SummaryCase{"one_of_three", 3, 1, false, "1 of 3 entries replaced"},
                                           SummaryCase{"two_of_three", 3, 2, false, "2 of 3 entries replaced"}),
                         testing::case_name);

// The same count as a one-of-two case: the set replaces target 10 of the two targets, and the text
// is expected in German.
TEST(MappingSummaryGerman, UsesTheGermanCounts) {
    Program p = program(1, "P", {file_target(10, "/x/a"), file_target(11, "/x/b")},
                        {config_set(2, "Default"), config_set(3, "Set", {{10, "/y/a"}})});
    EXPECT_EQ(mapping_summary(UiLanguage::German, p, p.sets[1]), "1 von 2 Einträgen werden ersetzt");
}

// One hotkey_summary case: whether the hotkey facility is present, which set ids report conflicts,
// the expected text in both languages, and whether the summary counts as ok.
struct HotkeySummaryCase {
    const char* name;
    bool facility;
    HotkeyConflicts conflicts;
    std::string english;
    std::string german;
    bool ok;
};

class HotkeySummaryTest : public ::testing::TestWithParam<HotkeySummaryCase> {};

TEST_P(HotkeySummaryTest, SaysWhatIsRegistered) {
    const HotkeySummaryCase& c = GetParam();
    // Program A owns sets 2 and 3 (Night), and program B owns sets 5 and 6 (Day). A conflict id is
    // looked up across both programs to name its set.
    const std::vector<Program> programs = {program(1, "A", {}, {config_set(2, "Default"), config_set(3, "Night")}),
                                           program(4, "B", {}, {config_set(5, "Default"), config_set(6, "Day")})};
    const HotkeySummary english = hotkey_summary(UiLanguage::English, c.facility, c.conflicts, programs);
    const HotkeySummary german = hotkey_summary(UiLanguage::German, c.facility, c.conflicts, programs);
    EXPECT_EQ(english.text, c.english);
    EXPECT_EQ(german.text, c.german);
    EXPECT_EQ(english.ok, c.ok);
}

// A single conflict names its set in parentheses when the id belongs to a known set, and drops the
// name for id 99. Two conflicts give only the count. Only the "available" case is ok.
INSTANTIATE_TEST_SUITE_P(
    Cases, HotkeySummaryTest,
    ::testing::Values(
        HotkeySummaryCase{"unavailable", false, {}, "Global hotkeys unavailable", "Globale Hotkeys nicht verfügbar",
                          false},
        HotkeySummaryCase{"available", true, {}, "Tray and hotkeys available", "Tray und Hotkeys verfügbar", true},
        HotkeySummaryCase{"one_in_use", true, {{6, {}}}, "1 hotkey in use (Day)", "1 Hotkey belegt (Day)", false},
        HotkeySummaryCase{"one_of_an_unknown_set", true, {{99, {}}}, "1 hotkey in use", "1 Hotkey belegt", false},
        HotkeySummaryCase{"two_in_use", true, {{3, {}}, {6, {}}}, "2 hotkeys in use", "2 Hotkeys belegt", false}),
    testing::case_name);

// With the Default set every row uses its original and has no set file. The row for c.conf reports
// its original as missing, because sample() never writes it.
TEST_F(RowRecordsTest, DefaultSetRowsUseTheOriginals) {
    const Program p = sample();
    const std::vector<MappingRow> rows = mapping_rows(UserFolders{}, p, p.sets[0]);
    ASSERT_EQ(rows.size(), 3u);
    for (const MappingRow& row : rows) {
        EXPECT_TRUE(row.uses_original);
        EXPECT_TRUE(row.same_folder);
        EXPECT_EQ(row.set_file_name, "");
    }
    EXPECT_EQ(rows[0].original_folder, (folder / "live").string());
    EXPECT_EQ(rows[0].original_file_name, "a.conf");
    EXPECT_FALSE(rows[0].original_missing);
    EXPECT_TRUE(rows[2].original_missing);
}

// For Night, row 0 points at night/a.conf, in a different folder from live. Row 1 (b, not in the
// set) falls back to its original. Row 2 names night/c.conf, which is absent like live/c.conf, so
// both missing flags are set.
TEST_F(RowRecordsTest, ReplacedSetRowsShowTheVersionAndWhatIsMissing) {
    const Program p = sample();
    const std::vector<MappingRow> rows = mapping_rows(UserFolders{}, p, p.sets[1]);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].set_folder, (folder / "night").string());
    EXPECT_EQ(rows[0].set_file_name, "a.conf");
    EXPECT_FALSE(rows[0].uses_original);
    EXPECT_FALSE(rows[0].same_folder);
    EXPECT_FALSE(rows[0].set_file_missing);
    EXPECT_TRUE(rows[1].uses_original);
    EXPECT_TRUE(rows[2].set_file_missing);
    EXPECT_TRUE(rows[2].original_missing);
}

// Live and LIVE under the same root count as one folder for same_folder, while "other" does not.
TEST_F(RowRecordsTest, FoldersThatDifferOnlyInLetterCaseCountAsTheSame) {
    const Target target = file_target(10, folder / "Live/a.conf");
    EXPECT_TRUE(build_mapping_row(UserFolders{}, target, folder / "LIVE/b.conf").same_folder);
    EXPECT_FALSE(build_mapping_row(UserFolders{}, target, folder / "other/b.conf").same_folder);
}

// With Night active for program 1 and a conflict reported on set 3, the Night row shows its hotkey
// translated to English and marked "(in use)". Both flags are true only on that row, and Default
// has an empty hotkey text.
TEST_F(RowRecordsTest, SetRowsMarkTheActiveSetAndHotkeysInUse) {
    const Program p = sample();
    State state;
    state.active[1] = 3;
    const std::vector<SetRow> rows = set_rows(UiLanguage::English, p, state, {{3, {}}});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (SetRow{"", "Default", false, false}));
    EXPECT_EQ(rows[1], (SetRow{"Ctrl+Shift+K (in use)", "Night", true, true}));
    EXPECT_EQ(rows[2], (SetRow{"Alt+1", "Empty", false, false}));
}

TEST_F(RowRecordsTest, OriginalRowsNameTheSetThatReplacesThem) {
    const Program p = sample();
    State state;
    state.active[1] = 3;
    const std::vector<OriginalRow> rows = original_rows(UserFolders{}, p, state);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (OriginalRow{(folder / "live").string(), "a.conf", "Night", true, false}));
    EXPECT_EQ(rows[1].replaced_by, "");
    EXPECT_TRUE(rows[1].exists);
    EXPECT_EQ(rows[2].replaced_by, "Night");
    EXPECT_FALSE(rows[2].exists);
    EXPECT_EQ(original_rows(UserFolders{}, p, State{})[0].replaced_by, "");
}

// Each row shows the active set's name: "Empty" (set 4) for Editor, and Default for Shell, which
// has no entry in state.active. The last flag is false for Editor and true for Shell.
TEST_F(RowRecordsTest, ProgramRowsShowTheActiveSet) {
    const std::vector<Program> programs = {sample(), program(5, "Shell", {}, {config_set(6, "Default")})};
    State state;
    state.active[1] = 4;
    const std::vector<ProgramRow> rows = program_rows(programs, state);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (ProgramRow{"Empty", "Editor", false}));
    EXPECT_EQ(rows[1], (ProgramRow{"Default", "Shell", true}));
}

// Key names are parsed from either language's spelling and letter case (Strg, ctrl) and returned
// in the requested language. No hotkey gives an empty list.
TEST_F(RowRecordsTest, HotkeyKeysAreTheDisplayedKeysInTheCurrentLanguage) {
    EXPECT_EQ(hotkey_key_names(UiLanguage::English, std::nullopt), std::vector<std::string>{});
    EXPECT_EQ(hotkey_key_names(UiLanguage::English, "Strg+Umschalt+K"),
              (std::vector<std::string>{"Ctrl", "Shift", "K"}));
    EXPECT_EQ(hotkey_key_names(UiLanguage::German, "ctrl+shift+F5"),
              (std::vector<std::string>{"Strg", "Umschalt", "F5"}));
}

}  // namespace
}  // namespace quendrel
