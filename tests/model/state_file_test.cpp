/*
 * Tests loading and saving the state file kept in a data folder. A missing file loads as the empty
 * State with no warning. A file that fails to parse loads as empty, is renamed with a suffix taken
 * from the clock, and is reported in a warning. Entries naming no existing set survive a save, and
 * a symlinked file is read and written through its link. Each test starts from a fresh DataFolder,
 * calls load_state through its context and then, where needed, save_state with the folder's files
 * and path.
 */
#include "model/state_file.h"

#include <gtest/gtest.h>

#include "model/active_set.h"
#include "model/data_folder.h"
#include "model/state_json.h"
#include "platform/fake/fixed_clock.h"

namespace quendrel {
namespace {

using testing::DataFolder;
using testing::read_text;
using testing::write_text;

TEST(StateFile, MissingFileGivesTheEmptyState) {
    DataFolder data;
    auto loaded = load_state(data.context());
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded.value().state, State{});
    EXPECT_FALSE(loaded.value().warning);
}

TEST(StateFile, AnEntryForADeletedSetIsIgnoredYetKept) {
    DataFolder data;
    // The applied fingerprint is the largest 64-bit unsigned value, so the round trip also shows
    // that nothing is lost to floating point.
    write_text(data / "state.json", R"({"active": {"3": 7}, "applied": {"4": 18446744073709551615}})");
    auto loaded = load_state(data.context());
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const Program program{3, "Game", {}, {{5, "Default", std::nullopt, {}}}};
    // Program 3's only set has id 5 and the stored active id 7 is none of its sets, so the lookup
    // falls back to 5 while the state itself keeps the 7.
    EXPECT_EQ(active_set_of(loaded.value().state, program), 5u);
    ASSERT_TRUE(save_state(data.files(), data.path(), loaded.value().state));
    // The saved text equals the serialized form of the unchanged entries, so neither the unmatched
    // active entry nor the applied entry of program 4 was dropped.
    EXPECT_EQ(read_text(data / "state.json"), serialize_state(State{{{3, 7}}, {{4, 18446744073709551615u}}}));
}

TEST(StateFile, CorruptedFileIsMovedAside) {
    DataFolder data;
    // The fixed clock makes the suffix of the moved file known in advance: its time is written as
    // year, month, day, a dash, then hour, minute and second.
    const testing::FixedClock clock(LocalDateTime{2025, 12, 31, 23, 59, 58});
    // The key "x" is not a number in quotes, so parse_state fails on this text.
    const std::string content = R"({"active": {"x": 1}})";
    write_text(data / "state.json", content);
    auto loaded = load_state(data.context(clock));
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded.value().state, State{});
    const std::string moved = (data / "state.json").string() + ".broken-20251231-235958";
    // The warning embeds parse_state's own error text for the same content, so the two messages
    // cannot drift apart.
    EXPECT_EQ(loaded.value().warning, (data / "state.json").string() + " was corrupted (" +
                                          parse_state(content).error() + ") and moved to " + moved + ".");
    EXPECT_EQ(read_text(moved), content);
}

// Data files kept elsewhere (with the user's dotfiles) and linked into the data folder stay links.
TEST(StateFile, ALinkedStateFileIsReadAndWrittenThroughTheLink) {
    DataFolder data;
    const std::filesystem::path kept = data.root() / "dotfiles" / "state.json";
    write_text(kept, R"({"active": {"3": 7}})");
    std::filesystem::create_directories(data.path());
    // The link target is relative and is resolved from the link's own folder, two levels up to the
    // dotfiles folder.
    std::filesystem::create_symlink("../../dotfiles/state.json", data / "state.json");
    auto loaded = load_state(data.context());
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded.value().state, (State{{{3, 7}}, {}}));
    ASSERT_TRUE(save_state(data.files(), data.path(), State{{{3, 8}}, {}}));
    // After the save the entry is still a link with the same target, and the new text landed in
    // the kept file.
    EXPECT_TRUE(std::filesystem::is_symlink(data / "state.json"));
    EXPECT_EQ(std::filesystem::read_symlink(data / "state.json"), "../../dotfiles/state.json");
    EXPECT_EQ(read_text(kept), serialize_state(State{{{3, 8}}, {}}));
}

}  // namespace
}  // namespace quendrel
