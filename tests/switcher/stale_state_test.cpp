// state.json can be damaged, lost, another program's or an older copy while a set is live, and a journal
// set aside leaves it behind the files. The Default set gives back the originals all the same, and what
// state.json takes for a set's version is dropped only when it is one: the files tell, never state.json
// alone.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/state_file.h"
#include "support/case_name.h"
#include "switch_scenario.h"
#include "switcher/fingerprint_records.h"
#include "switcher/switch_journal_file.h"
#include "tree_snapshot.h"

namespace quendrel::testing {
namespace {

fs::path state_file() { return switch_data_folder() / "state.json"; }

State state_on_disk() {
    auto loaded = load_state(switch_context());
    EXPECT_TRUE(loaded) << loaded.error();
    return loaded ? loaded.value().state : State{};
}

// The files that hold exactly `content`, by their paths below `root`.
std::vector<std::string> holding(const fs::path& root, const std::string& content) {
    std::vector<std::string> found;
    for (const auto& [path, entry] : snapshot(root)) {
        if (entry.starts_with("file ") && entry.ends_with(" " + content)) found.push_back(path);
    }
    return found;
}

// What state.json holds instead, from what it held while X was live (`now`) and while Y was (`older`);
// none: it is gone.
using StateBytes = std::optional<std::string> (*)(const std::string& now, const std::string& older);

struct DamagedState {
    const char* name;
    StateBytes bytes;
};

class StaleState : public ::testing::TestWithParam<DamagedState> {};

// Set X is live on every kind of target (see switch_scenario.h); state.json goes wrong, and the switch
// to the Default set leaves every file exactly as it does when state.json is right.
TEST_P(StaleState, TheDefaultSetGivesBackEveryOriginal) {
    TempFolder reference_dir;
    Scenario reference(reference_dir.path(), x_set);
    ASSERT_TRUE(activate_in_session(reference.programs, reference.state, program_id, default_set, false));
    const auto expected = snapshot(reference_dir.path());

    TempFolder dir;
    Scenario scenario(dir.path());
    const std::string older = read_text(state_file());
    ASSERT_TRUE(scenario.switch_to_x());
    if (const auto bytes = GetParam().bytes(read_text(state_file()), older)) {
        write_text(state_file(), *bytes);
    } else {
        fs::remove(state_file());
    }
    auto loaded = load_state(switch_context());
    ASSERT_TRUE(loaded) << loaded.error();

    const auto done = activate_in_session(scenario.programs, loaded.value().state, program_id, default_set, false);
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(snapshot(dir.path()), expected);
    EXPECT_EQ(state_on_disk(), State{});
    EXPECT_EQ(loaded.value().state, State{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, StaleState,
    ::testing::Values(
        DamagedState{"cut_short", [](const std::string& now, const std::string&) -> std::optional<std::string> {
                         return now.substr(0, now.size() / 2);
                     }},
        DamagedState{"missing", [](const std::string&, const std::string&) -> std::optional<std::string> {
                         return std::nullopt;
                     }},
        DamagedState{"zero_filled", [](const std::string& now, const std::string&) -> std::optional<std::string> {
                         return std::string(now.size(), '\0');
                     }},
        DamagedState{"another_programs_json",
                     [](const std::string&, const std::string&) -> std::optional<std::string> {
                         return R"({"geometry": {"x": 10, "y": 20}, "recent": ["/tmp/a.txt"]})";
                     }},
        DamagedState{"older_copy_naming_another_set",
                     [](const std::string&, const std::string& older) -> std::optional<std::string> {
                         return older;
                     }}),
    case_name);

// state.json names set Y for d.ini, whose original is live (the user edited it after going back to
// the Default set), or for Y's version that the user edited: the switch to X drops the edit of Y's
// copy, as the user was told, but keeps the original, with a note where. The fingerprint records may
// be as old as state.json (both restored from one copy of the data folder).
struct TakenForAVersion {
    const char* name;
    bool state_stale;
    const char* edit;
    std::vector<std::string> holding_edit;  // the files that hold the edit afterwards
    bool records_stale = false;
};

class LiveTakenForAVersion : public ::testing::TestWithParam<TakenForAVersion> {};

TEST_P(LiveTakenForAVersion, IsDroppedOnlyWhenItIsThatVersion) {
    const TakenForAVersion& c = GetParam();
    TempFolder dir;
    Scenario scenario(dir.path());
    const fs::path d_ini = dir / "app" / "d.ini";
    const fs::path kept = dir / "app" / ".quendrel" / "d.ini.bakbv-2";
    const std::string while_y = read_text(state_file());
    const fs::path records_file = switch_data_folder() / fingerprint_records_file_name;
    const std::string records_while_y = read_text(records_file);
    if (c.state_stale) {
        ASSERT_TRUE(activate_in_session(scenario.programs, scenario.state, program_id, default_set, false));
    }
    write_text(d_ini, c.edit);
    write_text(state_file(), while_y);
    if (c.records_stale) write_text(records_file, records_while_y);
    auto loaded = load_state(switch_context());
    ASSERT_TRUE(loaded) << loaded.error();
    State state = loaded.value().state;

    const auto done = activate_in_session(scenario.programs, state, program_id, x_set, false);
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(read_text(d_ini), "original d");
    EXPECT_EQ(read_text(dir / "app" / ".quendrel" / "d.ini.bakbv"), "original d");
    EXPECT_EQ(holding(dir.path(), c.edit), c.holding_edit);
    const std::string kept_note = d_ini.string() +
                                  " did not hold what state.json recorded there (a config set's version or its "
                                  "edited copy): it may be the original, so it was kept as " +
                                  kept.string() + ".";
    EXPECT_EQ(std::ranges::count(done.value().notes, kept_note), fs::exists(kept) ? 1 : 0);
    EXPECT_EQ(state.active.at(program_id), x_set);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LiveTakenForAVersion,
    ::testing::Values(TakenForAVersion{"the_edited_copy_of_the_set", false, "Y d.ini, edited", {}},
                      TakenForAVersion{"the_original_edited", true, "original d, edited",
                                       {"app/.quendrel/d.ini.bakbv-2"}},
                      TakenForAVersion{"the_original_edited_with_records_as_old", true, "original d, edited",
                                       {"app/.quendrel/d.ini.bakbv-2"}, true},
                      TakenForAVersion{"the_original_as_it_was", true, "original d",
                                       {"app/.quendrel/d.ini.bakbv", "app/d.ini"}}),
    case_name);

// A switch from Y to X is cut off by a power cut at every step, and its journal is damaged before the
// next start, which sets it aside: state.json is then behind the files. The Default set gives back the
// original of every target all the same, and no set's file changes. Where a helper may hold an
// original that nothing but the journal could tell of (the folder's first switch), the journal waits
// instead, and Default changes nothing.
TEST(StaleStateAfterAJournalSetAside, TheDefaultSetGivesBackEveryOriginal) {
    TempFolder reference_dir;
    std::size_t steps = 0;
    {
        Scenario reference(reference_dir.path());
        FaultyContext ops(switch_context());
        ASSERT_TRUE(reference.switch_to_x(ops.core()));
        steps = ops->call_count();
    }
    ASSERT_GT(steps, 50u);
    std::size_t waited = 0, given_back = 0;
    for (std::size_t step = 1; step <= steps; step += 3) {
        const std::string context = "step " + std::to_string(step);
        TempFolder dir;
        Scenario scenario(dir.path());
        const auto sets = [&] { return std::vector{snapshot(dir / "X"), snapshot(dir / "Y"), snapshot(dir / "Z")}; };
        const auto sets_before = sets();
        {
            FaultyContext ops(switch_context());
            ops->cut_power_at(step);
            (void)scenario.switch_to_x(ops.core());
        }
        for (std::string_view name : {journal_file_name, placed_journal_file_name}) {
            if (fs::exists(switch_data_folder() / name)) write_text(switch_data_folder() / name, "{\"items\": [");
        }
        bool waits = false;
        for (int start = 0; start < 2; ++start) waits = not_settled(SwitchSession::open(switch_context())).has_value();
        State state = state_on_disk();

        const auto files = snapshot(dir.path());
        const auto done = activate_in_session(scenario.programs, state, program_id, default_set, false);
        if (waits) {
            ASSERT_FALSE(done) << context;
            EXPECT_NE(done.error().message.find("where an original may be"), std::string::npos)
                << context << ": " << done.error().message;
            EXPECT_EQ(snapshot(dir.path()), files) << context;
            for (const auto& entry : fs::directory_iterator(switch_data_folder())) {
                if (entry.path().filename().string().starts_with("switch-journal.")) fs::remove(entry.path());
            }
            ++waited;
            continue;
        }
        ASSERT_TRUE(done) << context << ": " << done.error().message;
        ++given_back;
        const fs::path app = dir / "app";
        EXPECT_EQ(read_text(app / "a.ini"), "original a") << context;
        EXPECT_EQ(read_text(app / "b.ini"), "original b") << context;
        EXPECT_EQ(read_text(app / "prof" / "x" / "y.txt"), "original y") << context;
        EXPECT_EQ(fs::read_symlink(app / "prof" / "link"), "x/y.txt") << context;
        EXPECT_EQ(std::distance(fs::directory_iterator(app / "prof"), fs::directory_iterator()), 2) << context;
        EXPECT_FALSE(fs::exists(fs::symlink_status(app / "c.ini"))) << context;
        EXPECT_EQ(read_text(app / "d.ini"), "original d") << context;
        EXPECT_FALSE(fs::exists(fs::symlink_status(app / "gone"))) << context;
        EXPECT_EQ(sets(), sets_before) << context;
        EXPECT_EQ(state_on_disk(), State{}) << context;
        for (const auto& entry : fs::directory_iterator(switch_data_folder())) {
            if (entry.path().filename().string().find(".broken-") != std::string::npos) fs::remove(entry.path());
        }
    }
    EXPECT_GT(waited, 0u);
    EXPECT_GT(given_back, 0u);
}

}  // namespace
}  // namespace quendrel::testing
