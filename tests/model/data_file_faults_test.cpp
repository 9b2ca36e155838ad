#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <set>

#include "model/config_file.h"
#include "model/config_json.h"
#include "model/data_folder.h"
#include "base/ui_language.h"
#include "model/state_file.h"
#include "paths/io_error.h"
#include "platform/fake/faulty_context.h"
#include "platform/process.h"
#include "model/safe_write.h"

namespace quendrel {
namespace {

using testing::DataFolder;
using testing::FileOp;
using testing::read_text;
using testing::FaultyContext;
using testing::FaultyFileOps;
using testing::write_text;

std::filesystem::path temporary_of(const std::filesystem::path& file) {
    return file.string() + "." + std::to_string(current_process_id()) + ".tmp";
}

TEST(DataFileFaults, ACorruptedFileThatCannotBeMovedIsAnErrorAndStays) {
    DataFolder data;
    const std::filesystem::path path = data / "config.json";
    write_text(path, "{");
    FaultyContext ops(data.context());
    ops->fail_matching(FileOp::Rename, path, EACCES);
    const std::string parse_error = parse_config("{").error();
    for (bool english : {true, false}) {
        ops.core().text_language->choose(english ? UiLanguage::English : UiLanguage::German);
        auto loaded = load_config(ops.core());
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error(), english ? path.string() + " is corrupted (" + parse_error +
                                                ") and could not be backed up: Access denied."
                                          : path.string() + " ist beschädigt (" + parse_error +
                                                ") und konnte nicht gesichert werden: Zugriff verweigert.");
    }
    EXPECT_EQ(read_text(path), "{");
}

TEST(DataFileFaults, WritingGoesThroughAFlushedTemporaryFileOfThisProcess) {
    DataFolder data;
    FaultyFileOps ops(data.files());
    ASSERT_TRUE(save_state(ops, data.path(), State{}));
    const std::filesystem::path path = data / "state.json";
    std::vector<std::pair<FileOp, std::filesystem::path>> steps;
    for (const auto& call : ops.calls())
        if (call.op == FileOp::WriteFile || call.op == FileOp::Rename || call.op == FileOp::SyncFolder)
            steps.emplace_back(call.op, call.path);
    const std::vector<std::pair<FileOp, std::filesystem::path>> expected{
        {FileOp::WriteFile, temporary_of(path)}, {FileOp::Rename, temporary_of(path)}, {FileOp::SyncFolder, data.path()}};
    EXPECT_EQ(steps, expected);
}

TEST(DataFileFaults, EveryFailingStepIsReportedAndLeavesTheOldFileAndNoTemporaryFile) {
    struct Case {
        FileOp op;
        bool at_temporary;  // else at the data folder
    };
    for (const Case& c : {Case{FileOp::WriteFile, true}, Case{FileOp::Rename, true}, Case{FileOp::MakeFolder, false}}) {
        DataFolder data;
        const std::filesystem::path path = data / "config.json";
        if (c.op != FileOp::MakeFolder) write_text(path, "old");
        FaultyFileOps ops(data.files());
        ops.fail_matching(c.op, c.at_temporary ? temporary_of(path) : data.path(), ENOSPC);
        auto saved = save_config(ops, data.path(), Config{});
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error().code, ENOSPC);
        EXPECT_FALSE(std::filesystem::exists(temporary_of(path)));
        if (c.op != FileOp::MakeFolder) {
            EXPECT_EQ(read_text(path), "old");
        }
    }
}

TEST(DataFileFaults, AFailedFolderFlushIsReported) {
    DataFolder data;
    FaultyFileOps ops(data.files());
    ops.fail_matching(FileOp::SyncFolder, data.path(), EIO);
    auto saved = save_state(ops, data.path(), State{});
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().code, EIO);
}

// Whatever is at the temporary file's name (left behind, or put there by someone) is never opened:
// a FIFO would block the write for good, a link would lead it elsewhere.
TEST(DataFileFaults, WhatIsAtTheTemporaryNameIsNeverOpened) {
    DataFolder data;
    const std::filesystem::path path = data / "state.json";
    write_text(data.root() / "victim", "keep");
    for (const char* left : {"link", "fifo", "file"}) {
        std::filesystem::create_directories(data.path());
        std::filesystem::remove(temporary_of(path));
        if (left == std::string("link")) std::filesystem::create_symlink(data.root() / "victim", temporary_of(path));
        if (left == std::string("fifo")) {
            ASSERT_EQ(::mkfifo(temporary_of(path).c_str(), 0600), 0);
        }
        if (left == std::string("file")) write_text(temporary_of(path), "left behind");
        ASSERT_TRUE(write_data_file(data.files(), data.path(), "state.json", left)) << left;
        EXPECT_EQ(read_text(path), left);
        EXPECT_EQ(read_text(data.root() / "victim"), "keep") << left;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporary_of(path)))) << left;
    }
}

// A data file written ahead of a flush of its whole file system: the power goes right after it is put
// in place. It holds the new text only where that flush came between, or where the file system is not
// the one flushed later and the write flushed it itself; else it keeps the old text or is empty.
TEST(DataFileFaults, APendingDataFileIsDurableOnlyOnceAFlushCoversItsBytes) {
    struct Case {
        const char* name;
        bool flushed_later;        // its file system is among those the caller flushes before committing
        bool file_system_flushed;  // and that flush came
        bool committed;
        const char* survives;
    };
    const Case cases[] = {
        {"flushed with its file system", true, true, true, "new"},
        {"on another file system", false, false, true, "new"},
        {"the flush did not come", true, false, true, ""},
        {"not committed", true, true, false, "old"},
    };
    for (const Case& c : cases) {
        DataFolder data;
        const std::filesystem::path path = data / "state.json";
        write_text(path, "old");
        FaultyFileOps ops(data.files());
        std::set<std::uint64_t> flushed_later;
        if (c.flushed_later) flushed_later.insert(data.files().entry_info(data.path()).value().device);
        TextBytes bytes("new");
        {
            auto pending = PendingDataFile::write(ops, data.path(), "state.json", bytes, flushed_later);
            ASSERT_TRUE(pending) << c.name;
            if (c.file_system_flushed) {
                ASSERT_TRUE(ops.sync_file_system(*ops.open_folder(data.path()).value()));
            }
            if (c.committed) {
                ASSERT_TRUE(pending.value().commit()) << c.name;
            }
        }
        ops.cut_power_at(1);
        (void)ops.entry_info(path);
        EXPECT_EQ(read_text(path), c.survives) << c.name;
        EXPECT_FALSE(std::filesystem::exists(temporary_of(path))) << c.name;
    }
}

// The rename that puts a data file in place is durable only once its folder or its file system is
// flushed: before, a power cut brings back the file it replaced.
TEST(DataFileFaults, APowerCutUndoesARenameNoFlushCovered) {
    enum class Flush { Folder, FileSystem, None };
    for (Flush flush : {Flush::Folder, Flush::FileSystem, Flush::None}) {
        DataFolder data;
        const std::filesystem::path path = data / "state.json";
        write_text(path, "old");
        write_text(data / "new.json", "new");
        FaultyFileOps ops(data.files());
        ASSERT_TRUE(ops.rename(data / "new.json", path));
        if (flush == Flush::Folder) {
            ASSERT_TRUE(ops.sync_folder(data.path()));
        } else if (flush == Flush::FileSystem) {
            ASSERT_TRUE(ops.sync_file_system(*ops.open_folder(data.path()).value()));
        }
        ops.cut_power_at(1);
        (void)ops.entry_info(path);
        const bool kept = flush != Flush::None;
        EXPECT_EQ(read_text(path), kept ? "new" : "old");
        EXPECT_EQ(std::filesystem::exists(data / "new.json"), !kept);
    }
}

}  // namespace
}  // namespace quendrel
