#include "switcher/switch_session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/ui_language.h"
#include "model/state_file.h"
#include "platform/fake/faulty_context.h"
#include "platform/file_lock.h"
#include "platform/termination.h"
#include "switcher/fingerprint_records.h"
#include "switcher/switch_journal_file.h"
#include "switching.h"
#include "tree_snapshot.h"
#include "whole_journal_text.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SwitchSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        switch_context().text_language->choose(UiLanguage::English);
        for (const auto& entry : fs::directory_iterator(switch_data_folder())) fs::remove_all(entry.path());
    }
    static fs::path lock_file_path() { return switch_data_folder() / switch_lock_file_name; }

    // A first switch of one file away from its original.
    SwitchItem one_file_item() const {
        write_text(live, "original");
        write_text(dir / "sets" / "a.ini", "work");
        return {live, std::nullopt, dir / "sets" / "a.ini", 1, TargetKind::File, false};
    }

    TempFolder dir;
    fs::path live = dir / "app" / "a.ini";
};

// A child process that holds the switch lock until the test lets it go.
class LockHolder {
public:
    explicit LockHolder(const fs::path& file) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(release_), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(release_[1]);  // so that the test's close is seen as the end
            auto lock = lock_file(file, 0ms, CreatedEntryOwner::Process);
            char byte = lock && lock.value() ? 1 : 0;
            (void)::write(ready[1], &byte, 1);
            (void)::read(release_[0], &byte, 1);
            ::_exit(0);
        }
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        EXPECT_EQ(byte, 1);
        ::close(release_[0]);
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~LockHolder() { release(); }
    void release() {
        if (pid_ <= 0) return;
        ::close(release_[1]);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
};

TEST_F(SwitchSessionTest, ASecondSwitchWaitsForTheFirstAndGivesUpWithAClearMessage) {
    struct Case {
        bool english;
        const char* text;
    };
    for (const Case& c : {Case{true, "Another switch is still running."}, Case{false, "Ein anderer Wechsel l\u00e4uft noch."}}) {
        switch_context().text_language->choose(c.english ? UiLanguage::English : UiLanguage::German);
        LockHolder other_process(lock_file_path());
        const auto waited = SwitchSession::open(switch_context(), 100ms);
        ASSERT_FALSE(waited);
        EXPECT_EQ(waited.error(), c.text);
        other_process.release();
        EXPECT_TRUE(SwitchSession::open(switch_context(), 100ms));
    }
}

TEST_F(SwitchSessionTest, AJournalThatCannotBeUsedIsKeptAsideAndNamed) {
    write_text(dir / "app" / "a.ini", "original");
    SwitchJournal journal;
    journal.change = {1, 2, "Game", "Work"};
    // A plan whose entries match no point of it: the live file is gone and nothing replaced it.
    const fs::path gone = dir / "app" / "gone.ini";
    journal.items.push_back({7, gone, TargetKind::File, true, {}, {}, {}});
    journal.items.back().add_step(PlannedStep::Kind::Rename, gone.native(),
                                  (dir / "app" / ".quendrel" / "gone.ini.old").native());
    keep_config_on_disk({{1, "Game", {{7, gone.string(), TargetKind::File}},
                          {{3, "Default", std::nullopt, {}}, {2, "Work", std::nullopt, {}}}}});
    const struct {
        const char* name;
        std::string text;
    } cases[] = {{"not JSON", "{\"format\": 1, \"items\": ["}, {"no longer matching", serialize_journal(journal)}};
    for (const auto& c : cases) {
        write_text(switch_data_folder() / journal_file_name, c.text);
        const auto before = snapshot(dir.path());
        const auto said = said_of_journal(SwitchSession::open(switch_context()));
        ASSERT_TRUE(said) << c.name;
        EXPECT_EQ(snapshot(dir.path()), before) << c.name;
        EXPECT_FALSE(journal_left()) << c.name;
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(switch_data_folder())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("switch-journal.") && name.find(".broken-") != std::string::npos)
                kept.push_back(entry.path());
        }
        ASSERT_EQ(kept.size(), 1u) << c.name;
        EXPECT_NE(said->find(kept.front().string()), std::string::npos) << *said;
        EXPECT_EQ(read_text(kept.front()), c.text);
        fs::remove(kept.front());
        // Once it is aside, switching goes on.
        EXPECT_TRUE(SwitchSession::open(switch_context())) << c.name;
    }
}

TEST_F(SwitchSessionTest, ALeftoverHelperIsKeptAsideAndNamedInsteadOfReplaced) {
    const SwitchItem item = one_file_item();
    const fs::path managed = dir / "app" / ".quendrel";
    write_text(managed / "a.ini.new", "left by someone");
    write_text(managed / "a.ini.old", "left by someone else");
    write_text(managed / "a.ini.old-2", "taken");

    State state;
    const auto done = switch_items({item}, state);
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(read_text(live), "work");
    EXPECT_EQ(read_text(managed / "a.ini.new-2"), "left by someone");
    EXPECT_EQ(read_text(managed / "a.ini.old-3"), "left by someone else");
    EXPECT_EQ(done.value().notes,
              (std::vector<std::string>{"The leftover helper file " + (managed / "a.ini.new").string() + " was kept as " +
                                            (managed / "a.ini.new-2").string() + ".",
                                        "The leftover helper file " + (managed / "a.ini.old").string() + " was kept as " +
                                            (managed / "a.ini.old-3").string() + "."}));
}

// The plans look helpers up in each managed folder's listing: targets of two folders taken in turn
// each find the leftovers of their own folder, and only those.
TEST_F(SwitchSessionTest, LeftoversAreFoundInTheFolderOfEachTargetWhenFoldersAlternate) {
    const fs::path app = dir / "app", other = dir / "other";
    std::vector<SwitchItem> items;
    for (const fs::path& live_path : {app / "a.ini", other / "b.ini", app / "c.ini"}) {
        write_text(live_path, "original");
        const fs::path version = dir / "sets" / live_path.filename();
        write_text(version, "work");
        items.push_back({live_path, std::nullopt, version, static_cast<Id>(items.size() + 1), TargetKind::File, false});
    }
    write_text(other / ".quendrel" / "b.ini.new", "left in other");
    write_text(app / ".quendrel" / "c.ini.new", "left in app");

    State state;
    const auto done = switch_items(items, state);
    ASSERT_TRUE(done) << done.error().message;
    for (const SwitchItem& item : items) EXPECT_EQ(read_text(item.live.text()), "work") << item.live.text();
    EXPECT_EQ(read_text(other / ".quendrel" / "b.ini.new-2"), "left in other");
    EXPECT_EQ(read_text(app / ".quendrel" / "c.ini.new-2"), "left in app");
    EXPECT_FALSE(fs::exists(app / ".quendrel" / "a.ini.new-2"));
    EXPECT_EQ(done.value().notes.size(), 2u);
}

TEST_F(SwitchSessionTest, StateJsonRecordsTheSwitchAndNoJournalIsLeft) {
    State state;
    const auto done = switch_items({one_file_item()}, state, StateChange{5, 6, "Game", "Work"});
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(state.active, (std::map<Id, Id>{{5, 6}}));
    EXPECT_TRUE(state.applied.contains(1));
    const auto on_disk = load_state(switch_context());
    ASSERT_TRUE(on_disk);
    EXPECT_EQ(on_disk.value().state, state);
    const auto found = find_journal(switch_context());
    ASSERT_TRUE(found);
    EXPECT_FALSE(found.value());
}

// The journal costs four flushes in the data folder (its file and its folder before the first change,
// its folder once every item is staged and once every item is placed), state.json one (its folder):
// the bytes of the journal that names the staged copies are made durable by the flush of the file
// system that makes the copies durable, those of the placed journal and of state.json by the flush
// that makes the placing durable. The records of the copy put in place are written once after them,
// unflushed: they are a cache.
TEST_F(SwitchSessionTest, TheJournalAndStateJsonTakeFiveFlushesOfTheDataFolder) {
    const SwitchItem item = one_file_item();
    FaultyContext ops(switch_context());
    State state;
    ASSERT_TRUE(switch_items({item}, state, {}, {}, ops.core()));
    std::size_t flushes = 0;
    std::vector<std::string> unflushed_writes;
    for (const FileOpCall& call : ops->calls()) {
        const bool in_data_folder = call.path == switch_data_folder() || call.path.parent_path() == switch_data_folder();
        if (!in_data_folder) continue;
        if (call.op == FileOp::WriteFile || call.op == FileOp::SyncFolder || call.op == FileOp::SyncFileSystem)
            ++flushes;
        if (call.op == FileOp::WriteUnflushedFile) {
            const std::string name = call.path.filename().string();
            unflushed_writes.push_back(name.substr(0, name.find('.')));
        }
    }
    EXPECT_EQ(flushes, 5u);
    const std::vector<std::string> expected{"switch-journal", "switch-journal", "state", "fingerprints"};
    EXPECT_EQ(unflushed_writes, expected);
}

// A request to end the process during a switch waits for its end, then ends the process as asked.
// What recovery reads back is what was written, whatever the names hold; a name that is not UTF-8
// cannot be written, and the journal is refused instead.
TEST(SwitchJournalFile, ComesBackAsItWasWritten) {
    const fs::path odd = "/home/u/q\"uote\\back\nline\ttab\x01 Grüße 🎛/";
    SwitchJournal journal;
    journal.change = {3, std::nullopt, "Gäme \"x\"", "Set\\1"};
    ItemPlan& file = journal.items.emplace_back(ItemPlan{7, odd / "a.ini", TargetKind::File, true, {}, {}, {}});
    file.add_step(PlannedStep::Kind::Copy, "/sets/a.ini", (odd / ".quendrel" / "a.ini.new").native());
    file.add_step(PlannedStep::Kind::Rename, (odd / "a.ini").native(), (odd / ".quendrel" / "a.ini.old").native());
    file.add_step(PlannedStep::Kind::Rename, (odd / ".quendrel" / "a.ini.new").native(), (odd / "a.ini").native());
    ItemPlan& folder =
        journal.items.emplace_back(ItemPlan{8, odd / "prof", TargetKind::Folder, false, {odd, odd / ".quendrel"}, {}, {}});
    folder.add_step(PlannedStep::Kind::Marker, "", (odd / ".quendrel" / "prof.absent").native());
    journal.items.front().fingerprint = 18446744073709551615ULL;  // what state.json records, to the last bit
    journal.lent = {{{odd, 0555, 64769, 1234567890123ULL, 1700000000123456789}}, {odd / "prof"}};
    journal.begun_ns = 1700000000987654321;
    for (const std::optional<Id> active : {std::optional<Id>{}, std::optional<Id>{12}}) {
        journal.change.active_set = active;
        const auto parsed = parse_journal(UiLanguage::English, serialize_journal(journal));
        ASSERT_TRUE(parsed) << parsed.error();
        EXPECT_EQ(parsed.value(), journal);
    }
    journal.items.front().live = "/home/u/bad\xff.ini";
    const auto written = write_journal(switch_context(), journal);
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().message.find(journal_file_name), std::string::npos) << written.error().message;
    EXPECT_FALSE(fs::exists(switch_data_folder() / journal_file_name));
}

// A journal of many targets is written in pieces: it comes back whole from the file, and a name that
// cannot be written, even in its last item, is refused before any byte is written.
TEST(SwitchJournalFile, AJournalOfManyTargetsComesBackWholeFromItsFile) {
    SwitchJournal journal;
    journal.change = {3, 12, "Game", "Work"};
    for (Id target = 1; target <= 3000; ++target) {
        const fs::path live = fs::path("/home/u/.config/game/profiles") / ("file-" + std::to_string(target) + ".ini");
        const std::string staged = live.string() + ".new";
        ItemPlan& plan = journal.items.emplace_back(ItemPlan{target, live, TargetKind::File, true, {}, {}, {}});
        plan.add_step(PlannedStep::Kind::Copy, "/sets/work/" + live.filename().string(), staged);
        plan.add_step(PlannedStep::Kind::Rename, staged, live.native());
    }
    journal.items[1500].live = "/home/u/\"quoted\" \\ Grüße.ini";
    const fs::path file = switch_data_folder() / journal_file_name;
    ASSERT_TRUE(write_journal(switch_context(), journal));
    const std::string text = read_text(file);
    EXPECT_EQ(text, serialize_journal(journal));
    const auto parsed = parse_journal(UiLanguage::English, text);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed.value(), journal);

    fs::remove(file);
    journal.items.back().steps.back().to = journal.items.back().named("/home/u/bad\xff.ini");
    FaultyContext ops(switch_context());
    ASSERT_FALSE(write_journal(ops.core(), journal));
    for (const FileOpCall& call : ops->calls()) EXPECT_NE(call.op, FileOp::WriteFile) << call.path;
    EXPECT_FALSE(fs::exists(file));
}

TEST(TerminationDeferral, ARequestDuringASwitchEndsTheProcessAfterIt) {
    TempFolder dir;
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        const fs::path finished = dir / ("finished-" + std::to_string(signal_number));
        const pid_t child = ::fork();
        if (child == 0) {
            // As a process starts, whatever this one inherited.
            ::signal(signal_number, SIG_DFL);
            sigset_t blocked;
            ::sigemptyset(&blocked);
            ::sigaddset(&blocked, signal_number);
            ::sigprocmask(SIG_UNBLOCK, &blocked, nullptr);
            {
                SignalTermination termination;
                TerminationDeferral during_switch(termination);
                ::kill(::getpid(), signal_number);
                write_text(finished, "yes");
            }
            ::_exit(0);  // not reached: the request ends the process
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << signal_number;
        EXPECT_EQ(WTERMSIG(status), signal_number);
        EXPECT_EQ(read_text(finished), "yes");
    }
}

}  // namespace
}  // namespace quendrel::testing
