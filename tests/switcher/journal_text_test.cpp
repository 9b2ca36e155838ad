// The journal's text is what a start after a crash reads, whichever build wrote it: a switch writes it
// byte for byte as the journals kept under journals/ (the test folder replaced by "@ROOT@", the
// identities of the staged copies, which differ from run to run, by "@STAGED@", and those of the entries
// the switch saw, which it moves aside for good, by "@SEEN@"; earlier builds wrote device and inode
// there, this one the birth time too where the file system keeps it), and a journal kept there, or under
// journals/format-1/ (written by an earlier build, whose switches placed a version by two renames, and
// which kept nothing of what they moved aside), reads back to the same text and is finished as before,
// but that what it cannot tell from an entry put in its place stays.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/state_file.h"
#include "paths/managed_folder.h"
#include "switch_scenario.h"
#include "switcher/switch_journal_file.h"
#include "tree_snapshot.h"
#include "whole_journal_text.h"

namespace quendrel::testing {
namespace {

const fs::path kept_journals = QUENDREL_JOURNAL_FIXTURES;
const fs::path earlier_journals = kept_journals / "format-1";

std::string replaced_all(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The journal as written before the first change, as written once every item is staged, and as placed.
struct WrittenJournals {
    std::string planned;
    std::string staged;
    std::string placed;
};

// The Scenario's switch from set Y to set X, with what a switch keeps under names of its own besides:
// an earlier backup that is not the live original, and helpers left over from elsewhere.
class KeptJournal : public ::testing::Test {
public:
    void SetUp() override {
        const fs::path managed = dir / "app" / ".quendrel";
        write_text(managed / "a.ini.bakbv", "an older original a");
        write_text(managed / "c.ini.new", "left over");
        write_text(managed / "d.ini.old", "left over too");
    }

    // Runs the switch; with `cut_when_placed` the power goes as soon as it is placed.
    WrittenJournals switch_to_x(bool cut_when_placed) {
        WrittenJournals written;
        FaultyContext ops(switch_context());
        const auto journal = [](std::string_view name) { return read_text(switch_data_folder() / name); };
        // Parking the leftover is the first change the switch makes, and its journal is already written.
        ops->before_matching(FileOp::Rename, dir / "app" / ".quendrel" / "c.ini.new", [&] {
            written.planned = journal(journal_file_name);
            // The journal that waits to go is left once the placed one is in place.
            ops->before_matching(FileOp::RemoveFile, switch_data_folder() / journal_file_name, [&] {
                written.staged = journal(journal_file_name);
                written.placed = journal(placed_journal_file_name);
                if (cut_when_placed) ops->cut_power_at(1);
            });
        });
        const auto done = scenario.switch_to_x(ops.core());
        EXPECT_TRUE(done || cut_when_placed) << done.error().message;
        return written;
    }

    std::string as_kept(const std::string& text) const {
        static const std::regex seen(R"re("(live|backup|absent)":\[[0-9]+,[0-9]+(,[0-9]+)?\])re");
        static const std::regex staged(R"("staged":\[[0-9]+,[0-9]+(,[0-9]+)?\])");
        const std::string kept = std::regex_replace(text, seen, R"("$1":[@SEEN@])");
        return std::regex_replace(replaced_all(kept, dir.path().string(), "@ROOT@"), staged, R"("staged":[@STAGED@])");
    }
    std::string as_here(const std::string& text) const { return replaced_all(text, "@ROOT@", dir.path().string()); }

    TempFolder dir;
    Scenario scenario{dir.path()};
};

// But for the time the switch began, which the kept journals do not hold.
std::string without_begun(const std::string& text) {
    const auto at = text.find(",\"begun\":");
    EXPECT_NE(at, std::string::npos) << text.substr(0, 200);
    if (at == std::string::npos) return text;
    return text.substr(0, at) + text.substr(text.find_first_not_of("0123456789", at + 9));
}

TEST_F(KeptJournal, ASwitchWritesTheJournalsAsKept) {
    const WrittenJournals written = switch_to_x(false);
    EXPECT_EQ(without_begun(as_kept(written.planned)), read_text(kept_journals / "switch-journal.json"));
    EXPECT_EQ(without_begun(as_kept(written.staged)), read_text(kept_journals / "switch-journal.staged.json"));
    EXPECT_EQ(without_begun(as_kept(written.placed)), read_text(kept_journals / "switch-journal.placed.json"));
}

// An earlier build's journal is written again in the current format, with nothing lost.
TEST_F(KeptJournal, AKeptJournalReadsBackToTheSameText) {
    for (const char* name : {"switch-journal.json", "switch-journal.staged.json", "switch-journal.placed.json"}) {
        for (const char* staged : {"2049,131074", "2049,131074,1767225600123456789"}) {
            const std::string text =
                replaced_all(replaced_all(read_text(kept_journals / name), "@STAGED@", staged), "@SEEN@", staged);
            const auto journal = parse_journal(UiLanguage::English, text);
            ASSERT_TRUE(journal) << name << ": " << journal.error();
            EXPECT_EQ(journal.value().begun_ns, 0) << name;
            EXPECT_EQ(without_begun(serialize_journal(journal.value())), text) << name;
        }
    }
    for (const char* name : {"switch-journal.json", "switch-journal.placed.json"}) {
        const std::string earlier = read_text(earlier_journals / name);
        const auto earlier_journal = parse_journal(UiLanguage::English, earlier);
        ASSERT_TRUE(earlier_journal) << name << ": " << earlier_journal.error();
        EXPECT_EQ(without_begun(serialize_journal(earlier_journal.value())),
                  replaced_all(earlier, "\"format\":1,", "\"format\":2,"))
            << name;
    }
}

// Placed, then the power went: the next start finishes the switch from the earlier build's journal
// as a switch that ran through leaves it, but that the entries it moved aside for good stay, each
// named: that journal does not say what they were, and nothing else shows that no one put another
// entry at one of their names since.
TEST_F(KeptJournal, APlacedJournalOfTheEarlierBuildIsFinishedAsBefore) {
    TempFolder reference_dir;
    Scenario reference(reference_dir.path());
    const auto reference_done = reference.switch_to_x();
    ASSERT_TRUE(reference_done) << reference_done.error().message;
    // The data folder is shared: this scenario's config.json and state.json again.
    keep_config_on_disk(scenario.programs);
    ASSERT_TRUE(save_state(switch_context().files, switch_data_folder(), scenario.state));

    const WrittenJournals written = switch_to_x(true);
    ASSERT_FALSE(written.placed.empty());
    write_text(switch_data_folder() / placed_journal_file_name,
               as_here(read_text(earlier_journals / "switch-journal.placed.json")));
    const auto started = SwitchSession::open(switch_context());
    ASSERT_TRUE(started) << started.error();
    const std::vector<std::string> moved_aside{"app/.quendrel/b.ini.old", "app/.quendrel/d.ini.old",
                                               "app/.quendrel/gone.old", "app/.quendrel/gone.absent.old"};
    std::vector<std::string> said{"An interrupted switch was completed: \u201cX\u201d is now active for Game."};
    for (const std::string& entry : moved_aside)
        said.push_back((dir / entry).string() + " was left as it is: it is not what the switch put there.");
    EXPECT_EQ(started.value().recovered(), said);
    const auto state = load_state(switch_context());
    ASSERT_TRUE(state) << state.error();
    EXPECT_EQ(state.value().state, reference.state);
    auto tree = snapshot(dir.path());
    auto reference_tree = snapshot(reference_dir.path());
    // Only this switch found what it keeps under names of its own.
    for (const char* kept : {"app/.quendrel/a.ini.bakbv-2", "app/.quendrel/c.ini.new-2", "app/.quendrel/d.ini.old-2"})
        EXPECT_EQ(tree.erase(kept), 1u) << kept;
    for (const std::string& entry : moved_aside) {
        const auto removed = std::erase_if(
            tree, [&](const auto& found) { return found.first == entry || found.first.starts_with(entry + "/"); });
        EXPECT_GT(removed, 0u) << entry;
    }
    EXPECT_EQ(tree, reference_tree);
}

// A plan spells its helpers' paths from the live path as managed_path does, odd spellings included,
// and reads each such path back as that helper.
TEST(EntryPaths, SpellTheHelpersAsManagedPathDoesAndReadBackAsThem) {
    using Entry = StepEntry::Kind;
    const std::pair<Entry, std::string_view> helpers[] = {
        {Entry::Staged, new_suffix},          {Entry::Old, old_suffix},       {Entry::Backup, backup_suffix},
        {Entry::BackupOld, backup_old_suffix}, {Entry::Absent, absent_suffix}, {Entry::AbsentOld, absent_old_suffix}};
    for (const char* live : {"/g/a.ini", "/a.ini", "/g/./a.ini", "/g/../a.ini", "/g//a.ini", "//g/a.ini", "/g/a.ini/",
                             "/g/a.ini//", "/g/.", "/g/..", "/", "g/a.ini", "a.ini", "/g/a b\xff\n.ini", "/g/.a"}) {
        ItemPlan plan{1, live, TargetKind::File, false, {}, {}, {}};
        const EntryPaths paths(plan);
        EXPECT_EQ(paths.managed_folder(), managed_folder_of(live).native()) << live;
        for (const auto& [entry, suffix] : helpers) {
            const std::string expected = managed_path(live, suffix).native();
            EXPECT_EQ(paths(StepEntry{entry}), expected) << live << " " << suffix;
            EXPECT_EQ(plan.named(expected), StepEntry{entry}) << live << " " << suffix;
            EXPECT_EQ(plan.named(expected + "-12"), (StepEntry{entry, 12})) << live << " " << suffix;
            EXPECT_EQ(paths(StepEntry{entry, 12}), expected + "-12") << live << " " << suffix;
        }
        EXPECT_EQ(plan.named(live), StepEntry{Entry::Live}) << live;
        EXPECT_TRUE(plan.texts.empty()) << live;
    }
}

// What is not one of the target's own keeps its text: a kept name of a number no switch gives, the
// same path spelled otherwise, another target's helper.
TEST(EntryPaths, KeepTheTextOfWhatIsNoneOfTheTargetsOwn) {
    ItemPlan plan{1, "/g/a.ini", TargetKind::File, false, {}, {}, {}};
    for (const char* other : {"/g/.quendrel/a.ini.bakbv-01", "/g/.quendrel/a.ini.bakbv-", "/g/.quendrel/a.ini.bakbv-2x",
                              "/g/.quendrel/a.ini.bakbv-1234567890", "/g/.quendrel//a.ini.new", "/g/a.ini/",
                              "/g/.quendrel/b.ini.new", "/g/.quendrel/a.ini.new.old", "/g/.quendrel/a.ini"}) {
        const StepEntry entry = plan.named(other);
        EXPECT_EQ(entry.kind, StepEntry::Kind::Text) << other;
        EXPECT_EQ(plan.path(entry), other);
        EXPECT_EQ(plan.named(other), entry) << other;  // one text, kept once
    }
}

}  // namespace
}  // namespace quendrel::testing
