/*
 * Exercises loading and saving config.json in a temporary DataFolder. load_config returns either
 * the Config together with user-facing warnings in the context's UI language, or an error string.
 * A missing file gives the defaults, a corrupted one is moved aside and replaced by the defaults,
 * and an unreadable one is an error and is left where it is. Loading also upgrades earlier
 * versions, gives a Default set to programs without sets, and raises the id counter. save_config
 * writes through a temporary file that is renamed over config.json.
 */
#include "model/config_file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "model/config_json.h"
#include "model/data_dir.h"
#include "base/ui_language.h"
#include "model/state_file.h"
#include "model/data_folder.h"
#include "paths/io_error.h"
#include "platform/fake/fixed_clock.h"

namespace quendrel {
namespace {

using testing::DataFolder;
using testing::read_text;
using testing::write_text;

class ConfigFile : public ::testing::Test {
protected:
    // Each test gets a fresh folder whose parent does not exist until the first save, as
    // SavingCreatesTheMissingFolders checks.
    DataFolder data;
};

// Ids used here are 1 to 5 and next_id is 5, the highest of them, so loading a current-version
// copy gives back an equal Config and no warnings.
Config two_programs(std::uint32_t version) {
    Config config;
    config.version = version;
    config.next_id = 5;
    config.programs.push_back({1, "Spiel", {{3, "/g/a.ini", TargetKind::File}}, {{2, "Default", std::nullopt, {}}}});
    config.programs.push_back({4, "Editor", {}, {{5, "Default", "Strg+1", {{3, "/v/ä.ini"}}}}});
    return config;
}

TEST_F(ConfigFile, LivesInTheUsersConfigFolder) {
    EXPECT_EQ(default_data_dir(data.context().folders), data.path());
}

TEST_F(ConfigFile, MissingFileGivesTheDefaultsSilently) {
    auto loaded = load_config(data.context());
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    // A missing file is not an error: the result equals a default Config and carries no warnings.
    EXPECT_EQ(loaded.value().config, Config{});
    EXPECT_TRUE(loaded.value().warnings.empty());
}

TEST_F(ConfigFile, SavedConfigurationLoadsBackAndSavesTheSameBytes) {
    const Config config = two_programs(2);
    ASSERT_TRUE(save_config(data.files(), data.path(), config));
    const std::string first = read_text(data / "config.json");
    // The bytes on disk are exactly serialize_config's output, with nothing added around it.
    EXPECT_EQ(first, serialize_config(config));
    auto loaded = load_config(data.context());
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded.value().config, config);
    EXPECT_TRUE(loaded.value().warnings.empty());
    // Saving the loaded records again must give the same bytes, so a load and save round trip
    // changes nothing.
    ASSERT_TRUE(save_config(data.files(), data.path(), loaded.value().config));
    EXPECT_EQ(read_text(data / "config.json"), first);
    // Only the file itself is left: the temporary file was renamed over it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.path()), {}), 1);
}

TEST_F(ConfigFile, UnreadableFileIsAnErrorAndStaysInPlace) {
    const std::filesystem::path path = data / "config.json";
    struct Case {
        bool english;
        std::string expected;
    };
    // The stray byte inside the string is not valid UTF-8, so reading fails before any parsing.
    // The file is therefore not treated as corrupted and is not moved.
    write_text(path, "{\"version\": 2, \"programs\": [], \"x\": \"\xff\"}");
    const std::string reason = "stream did not contain valid UTF-8";
    // English puts "Could not read" before the path, while German puts the path first; both end
    // with the same reason.
    for (const Case& c : {Case{true, "Could not read " + path.string() + ": " + reason},
                          Case{false, path.string() + " konnte nicht gelesen werden: " + reason}}) {
        auto loaded = load_config(data.context(c.english ? UiLanguage::English : UiLanguage::German));
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error(), c.expected);
    }
    EXPECT_TRUE(std::filesystem::exists(path));

    std::filesystem::remove(path);
    // With a folder at the file's path, reading itself fails, and the message ends with the
    // system's text for EISDIR.
    std::filesystem::create_directory(path);
    auto loaded = load_config(data.context());
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error(),
              "Could not read " + path.string() + ": " + system_error_text(UiLanguage::English, IoError{EISDIR}));
}

TEST_F(ConfigFile, CorruptedFilesAreMovedAsideUnderNamesNoEarlierFileHas) {
    // The fixed clock makes every case produce the same .broken- suffix, so each later case has to
    // avoid the names taken by the earlier ones.
    const testing::FixedClock clock(LocalDateTime{2026, 1, 2, 3, 4, 5});
    const std::filesystem::path path = data / "config.json";
    const std::string moved = path.string() + ".broken-20260102-030405";
    struct Case {
        std::string content;
        bool english;
        std::string moved_to;
        std::string warning;  // {p} the path, {e} the parse error, {m} the new name
    };
    // The three texts are empty, valid JSON preceded by a byte order mark (which the parser
    // rejects), and a missing closing brace. The second and third moved files get -2 and -3
    // because the earlier ones are still present.
    const Case cases[] = {
        {"", true, moved, "{p} was corrupted ({e}) and moved to {m}."},
        {"\xEF\xBB\xBF{\"version\": 2}", false, moved + "-2", "{p} war beschädigt ({e}) und wurde nach {m} verschoben."},
        {"{\"version\": 2", true, moved + "-3", "{p} was corrupted ({e}) and moved to {m}."},
    };
    for (const Case& c : cases) {
        write_text(path, c.content);
        auto loaded = load_config(data.context(clock, c.english ? UiLanguage::English : UiLanguage::German));
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        EXPECT_EQ(loaded.value().config, Config{});
        std::string warning = c.warning;
        warning.replace(warning.find("{p}"), 3, path.string());
        // The {e} part is exactly what parse_config reports for the same text.
        warning.replace(warning.find("{e}"), 3, parse_config(c.content).error());
        warning.replace(warning.find("{m}"), 3, c.moved_to);
        EXPECT_EQ(loaded.value().warnings, std::vector<std::string>{warning});
        EXPECT_EQ(read_text(c.moved_to), c.content);
        // The corrupted file no longer sits at the config path, so only the moved copy keeps its
        // content.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST_F(ConfigFile, EarlierVersionsAreBroughtUpToDate) {
    const std::string earlier_en =
        "This configuration is from an earlier version. Config sets now point directly to alternative files; "
        "please reassign the files in your sets. Old helper files (*.bv-*) are no longer used and can be deleted.";
    const std::string earlier_de =
        "Die Konfiguration stammt aus einer Vorversion. Configsets verweisen jetzt direkt auf Alternativdateien; "
        "bitte die Dateien der Sets neu zuordnen. Alte Hilfsdateien (*.bv-*) werden nicht mehr verwendet und "
        "können gelöscht werden.";
    struct Case {
        Config stored;
        bool english;
        std::uint32_t loaded_version;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {two_programs(1), true, 2, {earlier_en}},
        {two_programs(0), false, 2, {earlier_de}},
        {Config{0, 0, Language::En, {}}, true, 2, {}},
        {two_programs(7), true, 7, {}},
    };
    for (const Case& c : cases) {
        write_text(data / "config.json", serialize_config(c.stored));
        auto loaded = load_config(data.context(c.english ? UiLanguage::English : UiLanguage::German));
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        EXPECT_EQ(loaded.value().config.version, c.loaded_version);
        // Upgrading changes only the version; the programs come back exactly as stored.
        EXPECT_EQ(loaded.value().config.programs, c.stored.programs);
        EXPECT_EQ(loaded.value().warnings, c.warnings);
        ASSERT_TRUE(save_config(data.files(), data.path(), loaded.value().config));
        // The save writes the upgraded version, so loading the file again reports version 2 and
        // gives no upgrade warning.
        EXPECT_EQ(parse_config(read_text(data / "config.json")).value().version, c.loaded_version);
    }
}

TEST_F(ConfigFile, AProgramWithoutSetsGetsAFreshDefaultSet) {
    // Target id 7 is above next_id 3, so the counter is first raised to 7 and the new Default set
    // takes 8. "Fine" has no targets key, which reads as an empty list.
    write_text(data / "config.json", R"({"version": 2, "next_id": 3, "programs": [
        {"id": 1, "name": "Bare", "targets": [{"id": 7, "path": "/t", "kind": "file"}], "sets": []},
        {"id": 2, "name": "Fine", "sets": [{"id": 3, "name": "Default"}]}]})");
    for (bool english : {true, false}) {
        auto loaded = load_config(data.context(english ? UiLanguage::English : UiLanguage::German));
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        const Config& config = loaded.value().config;
        // Ids must stay unique even where the file's counter lags behind its records.
        EXPECT_EQ(config.next_id, 8u);
        EXPECT_EQ(config.programs[0].sets, (std::vector<ConfigSet>{{8, "Default", std::nullopt, {}}}));
        // A program that already has a set keeps just that one.
        EXPECT_EQ(config.programs[1].sets.size(), 1u);
        EXPECT_EQ(loaded.value().warnings,
                  std::vector<std::string>{english ? "The program “Bare” had no config sets; a set “Default” was added."
                                                   : "Das Programm „Bare“ hatte keine Configsets; ein Set „Default“ "
                                                     "wurde angelegt."});
    }
}

// Ids are never handed out twice: the counter is raised to the highest id in the file, and never wraps.
TEST_F(ConfigFile, TheIdCounterNeverLagsBehindTheRecordsNorWrapsToZero) {
    const std::string path = (data / "config.json").string();
    const std::string used_up = path + " uses the highest possible id (4294967295): no more programs, files or config "
                                       "sets can be added.";
    const std::string default_added = "The program “Bare” had no config sets; a set “Default” was added.";
    struct Case {
        std::string file;
        Id next_id;
        std::vector<std::string> warnings;
    };
    // Traced: ids 8 and 2 raise a counter of 3 to 8. A counter already at the maximum loads but
    // warns. A set id at the maximum raises the counter there and warns. A counter one below the
    // maximum lets the added Default set take the last id, so both warnings appear, the added set
    // first.
    const Case cases[] = {
        {R"({"version": 2, "next_id": 3, "programs": [{"id": 8, "name": "A", "sets": [{"id": 2, "name": "D"}]}]})", 8,
         {}},
        {R"({"version": 2, "next_id": 4294967295})", 4294967295, {used_up}},
        {R"({"version": 2, "next_id": 2, "programs": [{"id": 1, "name": "A", "sets": [{"id": 4294967295, "name": "D"}]}]})",
         4294967295, {used_up}},
        {R"({"version": 2, "next_id": 4294967294, "programs": [{"id": 1, "name": "Bare", "sets": []}]})", 4294967295,
         {default_added, used_up}},
    };
    for (const Case& c : cases) {
        write_text(data / "config.json", c.file);
        auto loaded = load_config(data.context());
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        EXPECT_EQ(loaded.value().config.next_id, c.next_id) << c.file;
        EXPECT_EQ(loaded.value().warnings, c.warnings) << c.file;
        for (const Program& program : loaded.value().config.programs)
            for (const ConfigSet& set : program.sets) EXPECT_NE(set.id, 0u) << c.file;
    }
}

// A program without sets needs an id for its Default set; when none is left the file is refused as it is.
TEST_F(ConfigFile, AFileWithNoIdLeftForAMissingDefaultSetIsRefusedUntouched) {
    // The counter is already at the maximum and "Bare" needs a new id, so this case is a load
    // error, unlike the warning cases above.
    const std::string file = R"({"version": 2, "next_id": 4294967295, "programs": [{"id": 1, "name": "Bare", "sets": []}]})";
    write_text(data / "config.json", file);
    for (bool english : {true, false}) {
        auto loaded = load_config(data.context(english ? UiLanguage::English : UiLanguage::German));
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error(),
                  (data / "config.json").string() +
                      (english ? " uses the highest possible id (4294967295): no more programs, files or config sets "
                                 "can be added."
                               : " verwendet die höchstmögliche ID (4294967295): Es können keine Programme, Dateien "
                                 "oder Configsets mehr hinzugefügt werden."));
        // The refused file keeps its bytes and is neither rewritten nor moved aside.
        EXPECT_EQ(read_text(data / "config.json"), file);
    }
}

TEST_F(ConfigFile, SavingCreatesTheMissingFolders) {
    // Not even the parent exists, so saving must create the whole chain of folders.
    ASSERT_FALSE(std::filesystem::exists(data.path().parent_path()));
    ASSERT_TRUE(save_config(data.files(), data.path(), Config{}));
    ASSERT_TRUE(save_state(data.files(), data.path(), State{}));
    // 52 bytes is the fresh configuration text pinned in config_json_test; state.json has its own
    // fixed size of 35 bytes.
    EXPECT_EQ(read_text(data / "config.json").size(), 52u);
    EXPECT_EQ(read_text(data / "state.json").size(), 35u);
}

TEST_F(ConfigFile, AFailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile) {
    // A folder in the file's place makes the final rename fail.
    std::filesystem::create_directories(data / "config.json" / "inside");
    auto saved = save_config(data.files(), data.path(), Config{});
    ASSERT_FALSE(saved.ok());
    // The failure reports the errno code itself, not only a message.
    EXPECT_EQ(saved.error().code, EISDIR);
    EXPECT_TRUE(std::filesystem::exists(data / "config.json" / "inside"));
    // Only the config.json folder is left in the data folder, so the temporary file was removed
    // after the failed rename.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.path()), {}), 1);
}

}  // namespace
}  // namespace quendrel
