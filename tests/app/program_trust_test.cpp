// Who can change the program that a run with administrator rights would start: root alone, or the
// retry is not offered. Counted on real files: the owner, the mode bits and the ACL entries of the
// program file, a library and every folder on the way to them, links followed. Needs root to give
// files to another user; skipped otherwise.

#include "platform/program_trust.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "support/case_name.h"
#include "support/local_users.h"
#include "support/temp_folder.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;
using Kind = ProgramTrustFault::Kind;

// A folder of root's alone, in a tree that is root's alone above it.
const fs::path roots_tree = "/run";

void own(const fs::path& path, uid_t user, gid_t group) { ASSERT_EQ(::lchown(path.c_str(), user, group), 0) << path; }

void set_mode(const fs::path& path, mode_t mode) { ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path; }

// An ACL entry that grants write, with the mode's group bits (the ACL's mask) taken back to r-x: by its
// mode bits alone the entry looks writable by root alone.
void grant_write_by_acl(const fs::path& path, const std::string& entry) {
    ASSERT_EQ(run_process({"setfacl", "-m", entry, path.native()}), 0) << "setfacl " << entry << " " << path;
    ASSERT_EQ(run_process({"setfacl", "-m", "m::rx", path.native()}), 0) << path;
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    ASSERT_EQ(info.st_mode & 022, 0u) << path;
}

struct TrustCase {
    const char* name;
    // Changes the root-owned install; returns the fault expected, or nothing.
    std::function<std::optional<ProgramTrustFault>(const fs::path& install, const fs::path& users)> arrange;
    // The files looked at; the program and the library of the install when empty.
    std::function<std::vector<fs::path>(const fs::path& install, const fs::path& users)> files;
};

class ProgramTrust : public ::testing::TestWithParam<TrustCase> {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "an install of root's and files of another user need root";
        ASSERT_FALSE(others_can_change({roots_tree})) << roots_tree << " is not root's alone on this machine";
        tmp.emplace(roots_tree);
        install = tmp->path() / "usr";
        users = tmp->path() / "home";
        // As `cmake --install` lays it out as root: folders 0755, the program 0755, the library 0644.
        set_mode(tmp->path(), 0755);
        write_text(program(), "a program");
        write_text(library(), "a library");
        for (const fs::path& folder : {install / "bin", install / "lib", install / "lib" / "quendrel", install})
            set_mode(folder, 0755);
        set_mode(program(), 0755);
        set_mode(library(), 0644);
        fs::create_directories(users);
        own(users, nobody, nogroup);
    }

    fs::path program() const { return install / "bin" / "quendrel"; }
    fs::path library() const { return install / "lib" / "quendrel" / "libquendrel_core.so"; }

    // Made once the test runs as root, who alone may write in roots_tree.
    std::optional<TempFolder> tmp;
    fs::path install;
    fs::path users;  // a folder of an unprivileged user
};

TEST_P(ProgramTrust, RootAloneMayChangeTheProgramItsLibrariesAndTheFoldersAboveThem) {
    const TrustCase& c = GetParam();
    const std::optional<ProgramTrustFault> expected = c.arrange(install, users);
    if (HasFatalFailure()) return;
    const std::vector<fs::path> files =
        c.files ? c.files(install, users) : std::vector<fs::path>{program(), library()};
    EXPECT_EQ(others_can_change(files), expected);
}

using Fault = std::optional<ProgramTrustFault>;
const fs::path bin = "bin";
const fs::path libraries = fs::path("lib") / "quendrel";
const fs::path core_library = libraries / "libquendrel_core.so";

INSTANTIATE_TEST_SUITE_P(
    Table, ProgramTrust,
    ::testing::Values(
        TrustCase{"installed_by_root", [](const fs::path&, const fs::path&) { return Fault(); }, {}},
        TrustCase{"program_folder_of_a_user",
                  [](const fs::path& install, const fs::path&) {
                      own(install / bin, nobody, nogroup);
                      return Fault({Kind::OthersCanChange, install / bin});
                  },
                  {}},
        TrustCase{"install_in_a_folder_of_a_user",
                  [](const fs::path& install, const fs::path& users) {
                      fs::rename(install, users / ".local");
                      return Fault({Kind::OthersCanChange, users});
                  },
                  [](const fs::path&, const fs::path& users) {
                      return std::vector<fs::path>{users / ".local" / bin / "quendrel"};
                  }},
        TrustCase{"library_folder_writable_by_its_group",
                  [](const fs::path& install, const fs::path&) {
                      set_mode(install / libraries, 0775);
                      return Fault({Kind::OthersCanChange, install / libraries});
                  },
                  {}},
        TrustCase{"library_writable_by_others",
                  [](const fs::path& install, const fs::path&) {
                      set_mode(install / core_library, 0646);
                      return Fault({Kind::OthersCanChange, install / core_library});
                  },
                  {}},
        TrustCase{"program_of_a_user",
                  [](const fs::path& install, const fs::path&) {
                      own(install / bin / "quendrel", nobody, nogroup);
                      return Fault({Kind::OthersCanChange, install / bin / "quendrel"});
                  },
                  {}},
        TrustCase{"sticky_folder_every_user_can_write",
                  [](const fs::path& install, const fs::path&) {
                      set_mode(install / "lib", 01777);
                      return Fault({Kind::OthersCanChange, install / "lib"});
                  },
                  {}},
        TrustCase{"acl_write_entry_of_a_user_on_the_library_folder",
                  [](const fs::path& install, const fs::path&) {
                      grant_write_by_acl(install / libraries, "u:" + std::to_string(nobody) + ":rwx");
                      return Fault({Kind::OthersCanChange, install / libraries});
                  },
                  {}},
        TrustCase{"acl_write_entry_of_a_group_on_the_program",
                  [](const fs::path& install, const fs::path&) {
                      grant_write_by_acl(install / bin / "quendrel", "g:" + std::to_string(nogroup) + ":rw");
                      return Fault({Kind::OthersCanChange, install / bin / "quendrel"});
                  },
                  {}},
        TrustCase{"acl_read_entry_of_a_user",
                  [](const fs::path& install, const fs::path&) {
                      EXPECT_EQ(run_process({"setfacl", "-m", "u:" + std::to_string(nobody) + ":rx",
                                             (install / libraries).native()}),
                                0);
                      return Fault();
                  },
                  {}},
        // The loader reaches the libraries from the program's folder ("$ORIGIN/../lib/quendrel").
        TrustCase{"library_reached_through_a_folder_of_a_user",
                  [](const fs::path& install, const fs::path&) {
                      own(install / bin, nobody, nogroup);
                      return Fault({Kind::OthersCanChange, install / bin});
                  },
                  [](const fs::path& install, const fs::path&) {
                      return std::vector<fs::path>{install / bin / ".." / core_library};
                  }},
        TrustCase{"link_to_the_install_in_a_folder_of_a_user",
                  [](const fs::path& install, const fs::path& users) {
                      fs::create_symlink(install / bin / "quendrel", users / "quendrel");
                      return Fault({Kind::OthersCanChange, users});
                  },
                  [](const fs::path&, const fs::path& users) { return std::vector<fs::path>{users / "quendrel"}; }},
        TrustCase{"link_of_root_to_a_library_of_a_user",
                  [](const fs::path& install, const fs::path& users) {
                      fs::rename(install / core_library, users / "libquendrel_core.so");
                      fs::create_symlink(users / "libquendrel_core.so", install / core_library);
                      return Fault({Kind::OthersCanChange, users});
                  },
                  {}},
        TrustCase{"relative_link_of_root_within_the_install",
                  [](const fs::path& install, const fs::path&) {
                      fs::create_symlink(fs::path("..") / core_library, install / bin / "core.so");
                      return Fault();
                  },
                  [](const fs::path& install, const fs::path&) {
                      return std::vector<fs::path>{install / bin / "core.so"};
                  }},
        TrustCase{"missing_library",
                  [](const fs::path& install, const fs::path&) {
                      fs::remove(install / core_library);
                      return Fault({Kind::Unchecked, install / core_library, ENOENT});
                  },
                  {}}),
    testing::case_name);

}  // namespace
}  // namespace quendrel::testing
