// A switch with administrator rights stopped (as by a kill) or failed at every call of its file
// operations, one case each. The run is made as the program's entry point makes it for pkexec: as root,
// for an unprivileged user whose data folder it works in, with its own journal in a folder of that data
// folder only root can write, reading the sets through a process of the user's, and switching a file
// and a folder in a folder only root can write. After each stop, the user's own run, in a process of
// the user's, switches another program of the user's (no journal, lock or leftover of the stopped run
// keeps it out); the next run with administrator rights settles the journal (a second stop at a call
// of it first, where one is left); the targets hold wholly their old or wholly their new versions with
// state.json saying which; and a switch to Default gives the originals back and leaves nothing of the
// runs behind. Needs root and the user nobody; skipped otherwise. The test suite runs a sample of the
// calls; QUENDREL_FULL_SWEEP=1 takes every one (scripts/sweep).

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/data_folder.h"
#include "app/elevated_journal_folder.h"
#include "model/config_file.h"
#include "model/state_file.h"
#include "platform/core_context.h"
#include "platform/elevated.h"
#include "platform/fake/fake_termination.h"
#include "platform/fake/faulty_file_ops.h"
#include "support/case_name.h"
#include "support/clearing.h"
#include "support/local_users.h"
#include "support/real_files.h"
#include "support/temp_folder.h"
#include "sweep_faults.h"
#include "sweep_world.h"
#include "switcher/elevated_journal.h"
#include "switcher/switch_session.h"
#include "switcher/tree_snapshot.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

// "Game", whose file and folder only root can write, and "Editor", whose file is the user's own.
constexpr Id game = 1, game_file = 2, game_folder = 3, game_default = 10, game_a = 11, game_b = 12;
constexpr Id editor = 20, editor_file = 21, editor_default = 22, editor_own = 23;

void own(const fs::path& path, uid_t user, mode_t mode) {
    ASSERT_EQ(::lchown(path.c_str(), user, user == 0 ? 0 : nogroup), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

void give_tree(const fs::path& folder, uid_t user) {
    own(folder, user, 0755);
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        own(entry.path(), user, entry.is_directory() ? 0755 : 0644);
}

ConfigSet set_of(Id id, const char* name, const std::vector<Alternative>& files = {}) {
    ConfigSet made;
    made.id = id;
    made.name = name;
    made.files = files;
    return made;
}

// Keeps the report an elevated run writes for its starter out of the test's output.
class ReportUnseen {
public:
    ReportUnseen() {
        std::fflush(stdout);
        const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(nothing, STDOUT_FILENO);
        ::close(nothing);
    }
    ~ReportUnseen() {
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    ReportUnseen(const ReportUnseen&) = delete;
    ReportUnseen& operator=(const ReportUnseen&) = delete;

private:
    int saved_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
};

// The process runs as pkexec starts a run for the user, while this lives: the platform's checks of the
// user's folders ask the process whom it works for.
class StartedByPkexec {
public:
    StartedByPkexec() { ::setenv("PKEXEC_UID", std::to_string(nobody).c_str(), 1); }
    ~StartedByPkexec() { ::unsetenv("PKEXEC_UID"); }
    StartedByPkexec(const StartedByPkexec&) = delete;
    StartedByPkexec& operator=(const StartedByPkexec&) = delete;
};

// What the program's entry point makes for an elevated run, made the same way around `files`: the
// user's data folder held, the run's own journal folder in it, the context, and the reader of the
// sources, a process of the user's.
class ElevatedContext {
public:
    ElevatedContext(FileOps& files, const fs::path& data, const UserFolders& folders) {
        const UiLanguage language = UiLanguage::English;
        auto held = hold_elevated_data_folder(files, nobody, language, data);
        if (!held) {
            refusal_ = held.error();
            return;
        }
        data_ = std::move(held.value());
        auto journals = hold_elevated_journal_folder(language, *data_, data, game);
        if (!journals) {
            refusal_ = journals.error();
            return;
        }
        journals_ = std::move(journals.value());
        core_ = std::make_unique<CoreContext>(CoreContext{.clock = system_clock(),
                                                          .files = files,
                                                          .termination = testing::unrequested_termination(),
                                                          .data_folder = files.lasting_path(*data_),
                                                          .text_language = std::make_unique<TextLanguage>(language),
                                                          .journal_folder = files.lasting_path(*journals_),
                                                          .folders = folders,
                                                          .identity = {nobody, true}});
        auto started = start_reading_as_acting_user(language, nobody);
        if (!started) {
            refusal_ = started.error();
            return;
        }
        sources_ = std::move(started.value());
    }

    // Why the run could not begin, as its entry point refuses it.
    const std::optional<std::string>& refusal() const { return refusal_; }
    const CoreContext& core() const { return *core_; }
    SourceReader* sources() const { return sources_.get(); }

private:
    StartedByPkexec started_by_pkexec_;
    std::optional<std::string> refusal_;
    FolderHandle data_, journals_;
    std::unique_ptr<CoreContext> core_;
    std::unique_ptr<SourceReader> sources_;
};

// What the next run with administrator rights found and settled on opening its session.
struct NextStart {
    std::optional<std::string> failed;
    std::vector<std::string> recovered;
    std::vector<WaitingJournal> waiting;
};

// Root's folder with Game's file and folder, the user's home with the data folder, the sets and
// Editor's file; every case starts afresh.
class ElevatedWorld {
public:
    ElevatedWorld() {
        own(temp_.path(), 0, 0755);
        write_text(system() / "app.conf", "original a\n");
        write_text(system() / "prof" / "top.txt", "original top\n");
        write_text(system() / "prof" / "x" / "y.txt", "original y\n");
        write_text(sets() / "A" / "app.conf", "A a\n");
        write_text(sets() / "A" / "prof" / "x" / "y.txt", "A y\n");
        write_text(sets() / "A" / "prof" / "only-a.txt", "A only\n");
        write_text(sets() / "B" / "app.conf", "B a\n");
        write_text(sets() / "B" / "prof" / "top.txt", "B top\n");
        write_text(sets() / "B" / "prof" / "deep" / "z" / "z.txt", "B z\n");
        write_text(sets() / "own.conf", "the user's set\n");
        write_text(home() / "app" / "editor.conf", "the user's original\n");
        give_tree(home(), nobody);
        fs::create_directories(data());
        fs::create_directories(home() / "run");
        own(data(), nobody, 0700);
        own(home() / "run", nobody, 0700);
        Program game_program{game, "Game",
                             {Target{game_file, (system() / "app.conf").string(), TargetKind::File},
                              Target{game_folder, (system() / "prof").string(), TargetKind::Folder}},
                             {set_of(game_default, "Default"), set_of(game_a, "A", alternatives("A")),
                              set_of(game_b, "B", alternatives("B"))}};
        Program editor_program{editor, "Editor",
                               {Target{editor_file, (home() / "app" / "editor.conf").string(), TargetKind::File}},
                               {set_of(editor_default, "Default"),
                                set_of(editor_own, "Own", {{editor_file, (sets() / "own.conf").string()}})}};
        Config config;
        config.next_id = 30;
        config.programs = {game_program, editor_program};
        EXPECT_TRUE(save_config(*files_, data(), config));
    }

    fs::path system() const { return temp_ / "system"; }  // only root may write here
    fs::path home() const { return temp_ / "home"; }
    fs::path sets() const { return home() / "sets"; }
    fs::path data() const { return home() / "data"; }
    fs::path journals() const { return data() / elevated_journal_folder_name(game); }

    // The file operations of a run as root for the user, as its entry point makes them, for a
    // FaultyFileOps of the case's to go in front of.
    FileOps& files() const { return *files_; }

    // A switch of Game to `set` with administrator rights, with `files` for every step on disk.
    CommandLineRun elevate(Id set, FileOps& files) const {
        const ElevatedContext context(files, data(), folders());
        if (context.refusal()) return {1, {*context.refusal()}};
        ScriptedMessageBoxes boxes;
        const ElevatedRunner no_retry{[](UiLanguage) { return std::optional<std::string>("an elevated run"); },
                                      [](UiLanguage, const std::vector<std::string>&) { return ElevatedOutcome{}; }};
        const ElevatedSide side{context.sources(), data()};
        const std::vector<std::string> args{"--activate-id", std::to_string(game), std::to_string(set),
                                            "--data-dir", data().string(), "--skip-edits", "--elevated"};
        CommandLineRun run;
        {
            const ReportUnseen unseen;
            run.code = run_command_line(context.core(), boxes, no_retry, args, "quendrel", &side);
        }
        for (const auto& shown : boxes.shown) run.texts.push_back(shown.text);
        return run;
    }
    CommandLineRun elevate(Id set) const { return elevate(set, unflushed_); }

    // What the next run with administrator rights settles on opening its session, with `files`.
    NextStart next_start(FileOps& files) const {
        const ElevatedContext context(files, data(), folders());
        if (context.refusal()) return {context.refusal(), {}, {}};
        const auto session =
            SwitchSession::open(context.core(), switch_lock_wait, ElevatedScope{context.sources(), game});
        if (!session) return {session.error(), {}, {}};
        return {std::nullopt, session.value().recovered(), session.value().waiting()};
    }

    // A switch of Editor by the user's own run, as the program's entry point makes it: in a process of
    // the user's (the user, the user's group and no other), with nothing but the user's rights. What it
    // showed is the text.
    CommandLineRun users_own(Id set) const {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return {-1, {"no pipe to the user's run"}};
        std::fflush(nullptr);  // what is buffered is this process's to write, once
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ends[0]);
            if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0) ::_exit(126);
            const int code = run_as_the_user(set, ends[1]);
            ::_exit(code);
        }
        ::close(ends[1]);
        std::string told;
        char buffer[4096];
        for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) told.append(buffer, got);
        ::close(ends[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        CommandLineRun run;
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (!told.empty()) run.texts.push_back(told);
        // The removal after its switch goes on in a child that holds the lock; a run that made no lock
        // file has none.
        if (fs::exists(data() / "switch.lock")) {
            EXPECT_TRUE(wait_until_cleared(data()));
        }
        return run;
    }

    // What Game's targets hold: the file's bytes and the folder's tree, "missing" where gone.
    std::string file_live() const {
        const fs::path live = system() / "app.conf";
        return fs::is_regular_file(fs::symlink_status(live)) ? "file " + read_text(live) : "missing";
    }
    TreeSnapshot folder_live() const {
        const fs::path live = system() / "prof";
        if (!fs::is_directory(fs::symlink_status(live))) return {{"", "missing"}};
        return snapshot(live);
    }

    // The set state.json names for Game (Default when none), or nothing when it cannot be read.
    std::optional<Id> active_on_disk() const {
        const CoreContext core{system_clock(), real_files(), testing::unrequested_termination(), data()};
        const auto loaded = load_state(core);
        if (!loaded || loaded.value().state.from_unusable_file) return std::nullopt;
        const auto named = loaded.value().state.active.find(game);
        return named == loaded.value().state.active.end() ? game_default : named->second;
    }

private:
    std::vector<Alternative> alternatives(const char* set) const {
        return {{game_file, (sets() / set / "app.conf").string()}, {game_folder, (sets() / set / "prof").string()}};
    }
    UserFolders folders() const { return {{{"HOME", home().string()}}, home().string()}; }

    // The user's run, in the user's process: its data folder readied, then the command line; what it
    // showed goes to `told`.
    int run_as_the_user(Id set, int told) const {
        const auto system_files = make_system_file_ops();
        FaultyFileOps files(*system_files);  // its flushes kept from the disk
        const UserFolders session{{{"HOME", home().string()}, {"XDG_RUNTIME_DIR", (home() / "run").string()}},
                                  home().string()};
        const CoreContext core{.clock = system_clock(),
                               .files = files,
                               .termination = testing::unrequested_termination(),
                               .data_folder = data(),
                               .folders = session};
        std::vector<std::string> texts;
        int code = 1;
        if (auto prepared = prepare_data_folder(files, core.identity.user, core.language(), data()); !prepared) {
            texts.push_back(prepared.error());
        } else {
            ScriptedMessageBoxes boxes;
            const ElevatedRunner no_retry{
                [](UiLanguage) { return std::optional<std::string>("not in the sweep"); },
                [](UiLanguage, const std::vector<std::string>&) { return ElevatedOutcome{}; }};
            code = run_command_line(core, boxes, no_retry,
                                    {"--activate-id", std::to_string(editor), std::to_string(set), "--skip-edits",
                                     "--data-dir", data().string()},
                                    "quendrel");
            for (const auto& shown : boxes.shown) texts.push_back(shown.text);
        }
        for (const std::string& text : texts) {
            if (::write(told, (text + "\n").data(), text.size() + 1) < 0) break;
        }
        return code;
    }

    TempFolder temp_;
    std::unique_ptr<FileOps> files_ = make_system_file_ops(CreatedEntryOwner::FolderOwner, nobody);
    // The same, but for their flushes, which nothing here could observe and which would make each case
    // wait for the disk; a run that nothing fails goes through these.
    mutable FaultyFileOps unflushed_{*files_};
};

struct GameVersions {
    std::string file;
    TreeSnapshot folder;
    bool operator==(const GameVersions&) const = default;
};

GameVersions game_live(const ElevatedWorld& world) { return {world.file_live(), world.folder_live()}; }

GameVersions game_versions_of(const ElevatedWorld& world, Id set, const GameVersions& originals) {
    if (set == game_default) return originals;
    const fs::path folder = world.sets() / (set == game_a ? "A" : "B");
    return {"file " + read_text(folder / "app.conf"), snapshot(folder / "prof")};
}

// Renames what a stopped run left in `folders` under its process's number ("{name}.{pid}.tmp",
// ".quendrel-making-{pid}-{n}") to carry the number of a process that has ended, as a killed run
// leaves it. The run was this process, which goes on.
void as_left_by_a_killed_run(const std::vector<fs::path>& folders) {
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string ours = std::to_string(::getpid()), gone = std::to_string(ended);
    for (const fs::path& folder : folders) {
        if (!fs::is_directory(fs::symlink_status(folder))) continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::string name = entry.path().filename().string();
            for (const std::string& pattern : {"." + ours + ".tmp", ".quendrel-making-" + ours + "-"}) {
                const auto at = name.find(pattern);
                if (at != std::string::npos) name.replace(name.find(ours, at), ours.size(), gone);
            }
            if (name != entry.path().filename().string()) fs::rename(entry.path(), folder / name);
        }
    }
}

struct ElevatedScenario {
    const char* name;
    Id from;
    Id to;
};

struct ElevatedCaseResult {
    std::vector<std::string> problems;
    std::string where;  // the call the fault met: its operation and path
    std::optional<FileOp> met;
    std::size_t switch_calls = 0;
    std::size_t recovery_calls = 0;
    bool journal_left = false;
    std::vector<FileOpCall> log;
    std::vector<std::string> notes;  // every message the runs showed, and what the next start settled
    fs::path system;                 // Game's folder in the case's world
};

// What every case of a scenario is checked against, taken from runs that nothing failed.
struct ElevatedExpected {
    GameVersions originals;
    TreeSnapshot system_after_default;  // Game's folder after A and Default: originals and backups
    std::set<std::string> data_names;   // what the data folder holds after such runs
};

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

class ElevatedCase {
public:
    ElevatedCase(const ElevatedScenario& scenario, const ElevatedExpected& expected)
        : scenario_(scenario), expected_(expected) {}

    ElevatedCaseResult run(const Fault& fault) {
        if (scenario_.from != game_default && world_.elevate(scenario_.from).code != 0) {
            problem("the scenario could not be prepared");
            return std::move(result_);
        }
        old_ = game_live(world_);
        new_ = game_versions_of(world_, scenario_.to, expected_.originals);
        result_.system = world_.system();
        switch_with(fault);
        as_left_by_a_killed_run({world_.data(), world_.journals()});
        result_.journal_left = !journals_to_settle().empty();
        if (fault.recovery_stop) stopped_start(fault.recovery_stop);
        users_own_goes_on();
        next_start();
        back_to_default();
        nothing_left_behind();
        result_.notes = notes_;
        return std::move(result_);
    }

private:
    void problem(const std::string& what) { result_.problems.push_back(what); }
    void noted(const CommandLineRun& run) { notes_.insert(notes_.end(), run.texts.begin(), run.texts.end()); }

    void switch_with(const Fault& fault) {
        FaultyFileOps ops(world_.files());
        if (fault.error) ops.fail_call(fault.call, fault.error);
        else if (fault.call) ops.stop_at(fault.call);
        const CommandLineRun run = world_.elevate(scenario_.to, ops);
        noted(run);
        result_.switch_calls = ops.call_count();
        result_.log = ops.calls();
        const auto failed = std::ranges::find_if(result_.log, &FileOpCall::failed);
        if (failed != result_.log.end()) {
            result_.where = op_name(failed->op) + " " + failed->path.string();
            result_.met = failed->op;
        }
        const GameVersions live = game_live(world_);
        if (live.file != old_.file && live.file != new_.file) problem("after the switch, app.conf holds neither version");
        if (live.folder != old_.folder && live.folder != new_.folder)
            problem("after the switch, prof holds neither version");
        if (run.code != 0) return;
        if (live != new_) problem("exit 0, but the targets do not hold the new versions");
        if (world_.active_on_disk() != scenario_.to) problem("exit 0, but state.json does not name the set");
    }

    // The user's own run switches Editor whatever the runs with administrator rights left, and changes
    // nothing of Game's.
    void users_own_goes_on() {
        const TreeSnapshot before = snapshot(world_.system());
        const CommandLineRun run = world_.users_own(editor_own);
        noted(run);
        if (run.code != 0)
            problem("the user's own run failed: " + shortened(run.texts.empty() ? "" : run.texts.back(), 300));
        if (snapshot(world_.system()) != before) problem("the user's own run changed Game's files");
    }

    // The journals the next run with administrator rights is to settle: its own, and any in the data
    // folder.
    std::vector<std::string> journals_to_settle() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(world_.data())) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with("switch-journal")) continue;
            if (entry.path() != world_.journals()) found.push_back(name);
            else if (!fs::is_empty(entry.path()))
                for (const auto& inside : fs::directory_iterator(entry.path()))
                    found.push_back(name + "/" + inside.path().filename().string());
        }
        return found;
    }

    // A run with administrator rights that settles the journal, stopped at call `stop`.
    void stopped_start(std::size_t stop) {
        FaultyFileOps ops(world_.files());
        ops.stop_at(stop);
        (void)world_.next_start(ops);
        as_left_by_a_killed_run({world_.data(), world_.journals()});
    }

    // The next run with administrator rights settles what the runs before it left: the targets wholly
    // old or wholly new, and state.json saying which.
    void next_start() {
        FaultyFileOps counting(world_.files());
        const NextStart start = world_.next_start(counting);
        result_.recovery_calls = counting.call_count();
        if (start.failed) {
            problem("the next start failed: " + shortened(*start.failed, 300));
            return;
        }
        notes_.insert(notes_.end(), start.recovered.begin(), start.recovered.end());
        for (const WaitingJournal& waiting : start.waiting)
            problem("the next start left a journal waiting: " + shortened(waiting.reason, 300));
        for (const std::string& journal : journals_to_settle())
            problem("the journal " + journal + " is left after the next start");
        const GameVersions live = game_live(world_);
        if (live != old_ && live != new_) {
            problem("after the next start, the targets hold neither the old nor the new versions");
            return;
        }
        if (world_.active_on_disk() != (live == new_ ? scenario_.to : scenario_.from))
            problem("after the next start, state.json does not name what is live");
    }

    void back_to_default() {
        const CommandLineRun run = world_.elevate(game_default);
        noted(run);
        if (run.code != 0)
            problem("the switch to Default failed: " + shortened(run.texts.empty() ? "" : run.texts.back(), 300));
        if (game_live(world_) != expected_.originals) problem("Default did not give the originals back");
        if (world_.active_on_disk() != game_default) problem("after Default, state.json does not name Default");
        for (const auto& found : differences(expected_.system_after_default, snapshot(world_.system()), notes_, true))
            problem("after Default, system/" + found);
    }

    // Nothing of the runs is left in the data folder: no journal, no place of a run's own, nothing of
    // root's but the run's empty journal folder, and no more than runs that nothing failed leave there.
    void nothing_left_behind() {
        for (const std::string& journal : journals_to_settle()) problem("the journal " + journal + " is left for good");
        for (const auto& entry : fs::directory_iterator(world_.data())) {
            const std::string name = entry.path().filename().string();
            if (!expected_.data_names.contains(name)) problem("data/" + name + " is left");
            struct stat info {};
            if (::lstat(entry.path().c_str(), &info) != 0) continue;
            if (entry.path() != world_.journals() && info.st_uid != nobody) problem("data/" + name + " is root's");
        }
    }

    const ElevatedScenario& scenario_;
    const ElevatedExpected& expected_;
    ElevatedWorld world_;
    GameVersions old_, new_;
    std::vector<std::string> notes_;
    ElevatedCaseResult result_;
};

// The sample: the run's calls that change or flush something, at a fixed stride, the last, and every
// one that moves an entry of Game's folder; in the full sweep every call, and one after the last.
std::vector<Fault> sampled_calls(const ElevatedCaseResult& reference) {
    std::vector<std::size_t> changes;
    for (std::size_t index = 0; index < reference.log.size(); ++index) {
        if (changes_or_flushes(reference.log[index].op)) changes.push_back(index + 1);
    }
    const auto moves_live = [&](std::size_t call) {
        const FileOpCall& made = reference.log[call - 1];
        const bool moves = made.op == FileOp::Rename || made.op == FileOp::Exchange;
        return moves && made.path.string().starts_with(reference.system.string() + "/");
    };
    const std::size_t stride = std::max<std::size_t>(1, changes.size() / 8);
    std::vector<Fault> points;
    for (std::size_t index = 0; index < changes.size(); ++index) {
        if (index % stride == 0 || index + 1 == changes.size() || moves_live(changes[index]))
            points.push_back({changes[index], 0, 0, std::nullopt});
    }
    if (full_sweep()) {
        for (std::size_t call = 1; call <= reference.switch_calls + 1; ++call) points.push_back({call, 0, 0, std::nullopt});
    }
    return points;
}

class ElevatedSweep : public ::testing::TestWithParam<ElevatedScenario> {
protected:
    static void SetUpTestSuite() { prepare_sweep_process(); }
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "a run with administrator rights is a run as root";
        if (::getpwuid(nobody) == nullptr) GTEST_SKIP() << "no unprivileged user nobody to work for";
    }

    static ElevatedExpected expected_from_clean_runs() {
        ElevatedExpected expected;
        const ElevatedWorld world;
        expected.originals = game_live(world);
        EXPECT_EQ(world.elevate(game_a).code, 0);
        EXPECT_EQ(world.users_own(editor_own).code, 0);
        EXPECT_EQ(world.elevate(game_default).code, 0);
        expected.system_after_default = snapshot(world.system());
        expected.data_names = names_in(world.data());
        return expected;
    }
};

TEST_P(ElevatedSweep, EveryStopAndErrorIsSettledAndKeepsTheUserIn) {
    const ElevatedScenario& scenario = GetParam();
    const ElevatedExpected expected = expected_from_clean_runs();
    const ElevatedCaseResult reference = ElevatedCase(scenario, expected).run({});
    ASSERT_TRUE(reference.problems.empty()) << reference.problems.front();
    ASSERT_GT(reference.switch_calls, 20u);

    std::size_t cases = 0, violations = 0, recovery_points = 0;
    const auto check = [&](const Fault& fault) {
        ++cases;
        const ElevatedCaseResult result = ElevatedCase(scenario, expected).run(fault);
        // The run makes the same calls in every case: a point of the sample meets the call it was chosen for.
        if (fault.call >= 1 && fault.call <= reference.log.size() && result.met != reference.log[fault.call - 1].op)
            ADD_FAILURE() << describe(fault) << ": the run made another call there (" << result.where << ")";
        report_problems(scenario.name, fault, result.where, result.problems, result.notes, violations);
        return result;
    };
    if (const auto fault = one_case()) {
        check(*fault);
        return;
    }
    const std::vector<Fault> points = sampled_calls(reference);
    for (std::size_t index = 0; index < points.size(); ++index) {
        Fault fault = points[index];
        const ElevatedCaseResult stopped = check(fault);
        if (stopped.journal_left) {
            // The sample takes one of the next start's first, middle and last calls a point, in turn.
            const std::vector<std::size_t> stops = recovery_stops(stopped.recovery_calls);
            for (std::size_t at = 0; at < stops.size(); ++at) {
                if (!full_sweep() && at != index % stops.size()) continue;
                fault.recovery_stop = stops[at];
                check(fault);
                ++recovery_points;
            }
        }
        fault.recovery_stop = 0;
        for (int error : injected_errors) {
            if (!full_sweep() && error != injected_errors[index % std::size(injected_errors)]) continue;
            fault.error = error;
            check(fault);
        }
    }
    std::cout << "sweep " << scenario.name << ": cases " << cases << ", points " << points.size() << " of "
              << reference.switch_calls << " calls, recovery points " << recovery_points << ", violations "
              << violations << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ElevatedSweep,
                         ::testing::Values(ElevatedScenario{"ElevatedDefaultToA", game_default, game_a},
                                           ElevatedScenario{"ElevatedAToB", game_a, game_b},
                                           ElevatedScenario{"ElevatedAToDefault", game_a, game_default}),
                         case_name);

}  // namespace
}  // namespace quendrel::testing
