// The program users run, installed as `cmake --install` lays it out, run by an unprivileged user whose
// switch meets a folder only root may write: it offers the retry with administrator rights only when
// root alone can change the install, and only while the file that runs is still the installed one.
// Without a display its messages go to stderr, and in place of the question it says how to be asked.
// A data folder the user cannot write is the user's own to mend: no retry, no advice to install anew.
// Needs root to run it as another user and to make an install of root's; skipped otherwise.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"
#include "support/clearing.h"
#include "support/local_users.h"
#include "support/temp_folder.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

struct Wording {
    const char* language;
    const char* access_denied;
    const char* retry_question;
    const char* no_retry;
    const char* no_display;
    const char* administrator_required;
    const char* data_folder_not_writable;  // {folder}, {file}
    const char* state_not_saved;
};

const Wording english{"en",
                      "Access denied",
                      "Retry with administrator privileges?",
                      "No retry with administrator privileges: ",
                      "without a display there is no asking. Run the command again in a session with a display to "
                      "be offered the retry.",
                      "administrator privileges required",
                      "The data folder {folder} is not writable: access to {file} was denied.",
                      "Could not save state: "};
const Wording german{"de",
                     "Zugriff verweigert",
                     "Mit Administratorrechten erneut versuchen?",
                     "Kein erneuter Versuch mit Administratorrechten: ",
                     "Ohne Anzeige kann nicht danach gefragt werden. In einer Sitzung mit Anzeige wird er angeboten, "
                     "wenn du den Befehl dort erneut ausf\u00fchrst.",
                     "Administratorrechte n\u00f6tig",
                     "Der Datenordner {folder} ist nicht beschreibbar: Der Zugriff auf {file} wurde verweigert.",
                     "Status konnte nicht gespeichert werden: "};

const std::string retry_question = english.retry_question;
const std::string no_retry = english.no_retry;

std::string with_paths(std::string text, const fs::path& folder, const fs::path& file) {
    text.replace(text.find("{folder}"), 8, folder.native());
    text.replace(text.find("{file}"), 6, file.native());
    return text;
}

bool says(const std::string& output, const std::string& text) { return output.find(text) != std::string::npos; }

void give_tree(const fs::path& root, uid_t owner, gid_t group) {
    ASSERT_EQ(::lchown(root.c_str(), owner, group), 0) << root;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        ASSERT_EQ(::lchown(entry.path().c_str(), owner, group), 0) << entry.path();
}

struct RunOutput {
    int exit_code = -1;
    std::string output;  // its messages
};

class ElevatedRetryOffer : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "running the program as another user needs root";
        made.emplace("/run");
        tmp = made->path();
        home = tmp / "home";
        system = tmp / "system";
        // Root's, and all the way up: what root installs here is root's alone.
        fs::permissions(tmp, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        write_text(system / "app.conf", "system original");
        write_text(home / "sets" / "A.conf", "A");
        write_text(notes(), "own original");
        write_text(home / "sets" / "B.conf", "B");
        // Game's live file is root's; Notes' is the user's own.
        write_text(home / "data" / "config.json",
                   R"({"version": 2, "next_id": 9, "programs": [{"id": 1, "name": "Game",
  "targets": [{"id": 2, "path": ")" + (system / "app.conf").native() + R"(", "kind": "file"}],
  "sets": [{"id": 3, "name": "Default"},
           {"id": 4, "name": "A", "files": [{"target": 2, "path": ")" + (home / "sets" / "A.conf").native() + R"("}]}]},
  {"id": 5, "name": "Notes",
  "targets": [{"id": 6, "path": ")" + notes().native() + R"(", "kind": "file"}],
  "sets": [{"id": 7, "name": "Default"},
           {"id": 8, "name": "B", "files": [{"target": 6, "path": ")" + (home / "sets" / "B.conf").native() + R"("}]}]}]})");
        fs::create_directories(home / "run");
        give_tree(home, nobody, nogroup);
        for (const fs::path& own : {home / "run", home / "data"}) fs::permissions(own, fs::perms::owner_all);
    }

    // The staged install, copied to `prefix` and given to `owner`; its program.
    fs::path install(const fs::path& prefix, uid_t owner, gid_t group) const {
        const fs::path staged = fs::path(QUENDREL_STAGED_PROGRAM).parent_path().parent_path();
        fs::create_directories(prefix);
        fs::copy(staged, prefix, fs::copy_options::recursive);
        give_tree(prefix, owner, group);
        return prefix / "bin" / "quendrel";
    }

    fs::path notes() const { return home / "notes" / "notes.conf"; }

    // The program started as the unprivileged user in `language`, switching `program_name` to `set`.
    std::unique_ptr<ChildProcess> start_as_nobody(const fs::path& program, const std::string& language = "en",
                                                  const std::string& program_name = "Game",
                                                  const std::string& set = "A") const {
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{"/bin/sh", "-c", "exec \"$@\" 2>&1", "sh", "setpriv", "--reuid=65534",
                                     "--regid=65534", "--clear-groups", program.native(), "--activate", program_name,
                                     set, "--skip-edits", "--data-dir", (home / "data").native()},
            std::vector<std::string>{"DISPLAY=", "WAYLAND_DISPLAY=", "HOME=" + home.native(),
                                     "XDG_CONFIG_HOME=" + (home / ".config").native(),
                                     "XDG_RUNTIME_DIR=" + (home / "run").native(), "LANGUAGE=" + language});
    }

    RunOutput finish(ChildProcess& child) const {
        child.close_input();
        RunOutput run;
        run.output = child.read_all();
        run.exit_code = child.wait();
        EXPECT_TRUE(wait_until_cleared(home / "data"));
        EXPECT_EQ(read_text(system / "app.conf"), "system original");
        return run;
    }

    RunOutput run_as_nobody(const fs::path& program) const { return finish(*start_as_nobody(program)); }

    // In /run, made once the test runs as root, who alone may write there.
    std::optional<TempFolder> made;
    fs::path tmp;
    fs::path home;
    fs::path system;  // only root may write here: the reason for the retry
};

class ElevatedRetryOfferInLanguages : public ElevatedRetryOffer, public ::testing::WithParamInterface<Wording> {};

// Offered, but nobody could answer: the run says so in place of the question, and how to be asked.
TEST_P(ElevatedRetryOfferInLanguages, IsMadeByAnInstallOfRootsAloneAndWithoutADisplaySaysHowToBeAsked) {
    const Wording& words = GetParam();
    const RunOutput run = finish(*start_as_nobody(install(tmp / "usr", 0, 0), words.language));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(says(run.output, words.access_denied)) << run.output;
    EXPECT_TRUE(says(run.output, std::string(words.no_retry) + words.no_display)) << run.output;
    EXPECT_FALSE(says(run.output, words.retry_question)) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Languages, ElevatedRetryOfferInLanguages, ::testing::Values(english, german),
                         [](const auto& info) { return std::string(info.param.language); });

// The user's own data folder, or the folder that holds its state.json, cannot be written: the user
// mends that, whoever installed the program.
struct OwnFolderCase {
    const char* name;
    bool used_before;        // the folder holds the data files and the switch lock already
    bool state_kept_apart;   // state.json is a link into a folder of the user's other dotfiles
    const char* denied;      // the data file named
    bool switched;           // the live file was switched all the same
};

const OwnFolderCase own_folder_cases[] = {
    {"data_folder_made_read_only", true, false, "switch-journal.json", false},
    {"data_folder_read_only_from_the_start", false, false, "switch.lock", false},
    {"state_kept_in_a_read_only_folder", true, true, "state.json", true},
};

enum class Install { RootsAlone, UsersOwn };

class OwnDataFolderNotWritable
    : public ElevatedRetryOffer,
      public ::testing::WithParamInterface<std::tuple<OwnFolderCase, Install, Wording>> {};

TEST_P(OwnDataFolderNotWritable, SaysSoAndOffersNoRetryNorAnotherInstall) {
    const auto& [own, installed, words] = GetParam();
    const fs::path data = home / "data";
    const fs::path program =
        installed == Install::RootsAlone ? install(tmp / "usr", 0, 0) : install(home / ".local", nobody, nogroup);
    if (own.used_before) {
        ASSERT_EQ(finish(*start_as_nobody(program, "en", "Notes", "Default")).exit_code, 0);
    }
    const fs::path read_only = own.state_kept_apart ? home / "dotfiles" : data;
    if (own.state_kept_apart) {
        fs::create_directory(read_only);
        fs::rename(data / "state.json", read_only / "state.json");
        fs::create_symlink(read_only / "state.json", data / "state.json");
        give_tree(read_only, nobody, nogroup);
    }
    fs::permissions(read_only, fs::perms::owner_read | fs::perms::owner_exec);
    const RunOutput run = finish(*start_as_nobody(program, words.language, "Notes", "B"));
    fs::permissions(read_only, fs::perms::owner_all);

    EXPECT_EQ(run.exit_code, 1);
    // A switch that was made but not recorded is a failure that names the folder.
    const std::string said = with_paths(words.data_folder_not_writable, data, data / own.denied);
    EXPECT_TRUE(says(run.output, own.switched ? words.state_not_saved + said : said)) << run.output;
    EXPECT_EQ(read_text(notes()), own.switched ? "B" : "own original");
    EXPECT_FALSE(says(run.output, words.retry_question)) << run.output;
    EXPECT_FALSE(says(run.output, words.no_retry)) << run.output;
    EXPECT_FALSE(says(run.output, words.administrator_required)) << run.output;
    EXPECT_FALSE(says(run.output, "/usr/local")) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Table, OwnDataFolderNotWritable,
                         ::testing::Combine(::testing::ValuesIn(own_folder_cases),
                                            ::testing::Values(Install::RootsAlone, Install::UsersOwn),
                                            ::testing::Values(english, german)),
                         [](const auto& info) {
                             const bool roots = std::get<Install>(info.param) == Install::RootsAlone;
                             return std::string(std::get<OwnFolderCase>(info.param).name) +
                                    (roots ? "__roots_install__" : "__users_install__") +
                                    std::get<Wording>(info.param).language;
                         });

// Installed as a user installs it, into ~/.local: root would run the user's program and libraries.
TEST_F(ElevatedRetryOffer, IsNotMadeByAnInstallAUserCanChangeAndTheMessageSaysWhy) {
    const RunOutput run = run_as_nobody(install(home / ".local", nobody, nogroup));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output.find(retry_question), std::string::npos) << run.output;
    // The access-denied message stays; why there is no retry takes the question's place.
    EXPECT_NE(run.output.find("Access denied"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(no_retry + "not only the administrator can change " + home.native() + "."),
              std::string::npos)
        << run.output;
}

// Root installed it, but one library folder its group may write to.
TEST_F(ElevatedRetryOffer, IsNotMadeWhenTheLibraryFolderIsWritableByItsGroup) {
    const fs::path program = install(tmp / "usr", 0, 0);
    const fs::path libraries = tmp / "usr" / "lib" / "quendrel";
    ASSERT_TRUE(fs::is_directory(libraries));
    fs::permissions(libraries, fs::perms::group_write, fs::perm_options::add);
    const RunOutput run = run_as_nobody(program);
    EXPECT_EQ(run.output.find(retry_question), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(no_retry + "not only the administrator can change " + libraries.native() + "."),
              std::string::npos)
        << run.output;
}

// The installed file is replaced (an upgrade) while the program runs: what runs is no longer what a
// retry would start, so none is offered.
TEST_F(ElevatedRetryOffer, IsNotMadeOnceTheRunningFileWasReplaced) {
    const fs::path program = install(tmp / "usr", 0, 0);
    // The switch waits for the data folder's lock, which the test holds until the file is replaced.
    const int lock = ::open((home / "data" / "switch.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::fchown(lock, nobody, nogroup), 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    auto child = start_as_nobody(program);
    struct stat installed {};
    ASSERT_EQ(::stat(program.c_str(), &installed), 0);
    const fs::path running = "/proc/" + std::to_string(child->process_id()) + "/exe";
    bool runs_it = false;
    for (int look = 0; look < 3000 && !runs_it && !child->ended(); ++look) {
        struct stat now {};
        runs_it = ::stat(running.c_str(), &now) == 0 && now.st_ino == installed.st_ino && now.st_dev == installed.st_dev;
        if (!runs_it) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(runs_it) << "the program was never seen running";
    fs::copy_file(program, program.native() + ".new");
    fs::permissions(program.native() + ".new", fs::status(program).permissions());
    fs::rename(program.native() + ".new", program);
    ::close(lock);

    const RunOutput run = finish(*child);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output.find(retry_question), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(no_retry + "the program file " + program.native() + " was replaced or removed"),
              std::string::npos)
        << run.output;
}

}  // namespace
}  // namespace quendrel::testing
