#pragma once
// A FileOps double for tests: forwards every call to the real file system, counts and logs the calls,
// and fails chosen ones with a chosen error number. Flushes to disk are counted and can fail, but do
// not reach the disk: a test cannot observe them and should not wait for them. What they would have
// made durable is tracked instead, so that a power cut can lose what was not flushed: the bytes of
// files written or copied without a flush, and renames. A flush of a file system covers both on that
// file system; a flush of a folder covers the renames into it.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_ops.h"

namespace quendrel::testing {

enum class FileOp {
    EntryInfo, ResolvedInfo, ResolveLinks, ListFolder, ReadFile, ReadBlocks, WriteFile, WriteUnflushedFile, CopyFile, CopyToNewFile, Rename, Exchange,
    RemoveFile, RemoveEmptyFolder, MakeFolder, MakeLink, ReadLink, MakeFifo, MakeSocketNode, MakeEmptyFile, SetMode,
    SyncFolder, SyncFileSystem, OpenFolder, OpenFile, FolderInfo, SetOwner, SameBytes, FileInfo, ListedWriters
};

// Whether a call may change what is on disk or make it durable: what a power cut can tell apart.
bool changes_or_flushes(FileOp op);

struct FileOpCall {
    FileOp op;
    std::filesystem::path path;  // for a rename, the path renamed
    bool failed = false;
};

class FaultyFileOps final : public FileOps {
public:
    // Forwards to `real`, which must outlive it.
    explicit FaultyFileOps(FileOps& real) : real_(real) {}

    // Fails the n-th call from now on (1 is the next call), once.
    void fail_call(std::size_t n, int code);
    // A power cut: the n-th call from now on and every later one fail with EIO and do nothing, as if
    // the machine had stopped there. Every rename that no flush covered is undone, newest first (a
    // file it replaced comes back), and the bytes of every file written unflushed or copied since the
    // last flush of its file system are lost: the file is left empty. Entries made or removed stay, and
    // so does every rename before a removal, as a journalling file system keeps changes of names in order.
    void cut_power_at(std::size_t n);
    // The same, the power going just before the n-th call from now on that changes or flushes
    // something. Calls that only look are not counted: one that another thread makes beside the run
    // cannot move the cut.
    void cut_power_before_change(std::size_t n);
    // A kill: the n-th call from now on and every later one fail with EIO and do nothing, as if the
    // process had ended there; what was done stays, flushed or not.
    void stop_at(std::size_t n);
    // Runs `action` just before the n-th call from now on is carried out, once: a test plays another
    // process that changes the tree at that very step.
    void before_call(std::size_t n, std::function<void()> action);
    // The same, just before the first call of `op` on `path` from now on.
    void before_matching(FileOp op, const std::filesystem::path& path, std::function<void()> action);
    // Fails every call of `op` on `path`.
    void fail_matching(FileOp op, const std::filesystem::path& path, int code);
    void clear_faults();
    // Forgets every fault, call and unflushed file: as new.
    void reset();

    std::size_t call_count() const;
    std::vector<FileOpCall> calls() const;
    void clear_log();

    CreatedEntryOwner created_entry_owner() const override { return real_.created_entry_owner(); }
    IoResult<FolderHandle> open_root() override;
    IoResult<FolderHandle> open_folder(const OpenFolder& in, const std::string& name) override;
    IoResult<EntryInfo> folder_info(const OpenFolder& folder) override;
    IoResult<ListedWriters> listed_writers(const OpenFolder& folder) override;
    std::filesystem::path lasting_path(const OpenFolder& folder) override;
    IoResult<EntryInfo> entry_info(const OpenFolder& in, const std::string& name) override;
    IoResult<FolderListing> list_folder(const OpenFolder& folder) override;
    IoResult<std::string> read_link(const OpenFolder& in, const std::string& name) override;
    IoResult<FileHandle> open_file(const OpenFolder& in, const std::string& name) override;
    IoResult<EntryInfo> file_info(const OpenFile& file) override;
    IoStatus read_blocks(const OpenFile& file, ByteSink& sink) override;
    IoResult<bool> same_bytes(const OpenFile& a, const OpenFile& b, std::span<unsigned char> buffer) override;
    IoResult<EntryInfo> copy_file(const OpenFile& from, const OpenFolder& to, const std::string& to_name,
                                  ByteSink* through, CopyLength length, const GivenOwner& owner) override;
    IoResult<FolderHandle> make_folder(const OpenFolder& in, const std::string& name) override;
    IoResult<EntryInfo> make_link(const std::string& target, const OpenFolder& in, const std::string& name,
                                  const GivenOwner& owner) override;
    IoResult<EntryInfo> make_fifo(const OpenFolder& in, const std::string& name, std::uint32_t mode,
                                  const GivenOwner& owner) override;
    IoResult<EntryInfo> make_socket_node(const OpenFolder& in, const std::string& name, std::uint32_t mode,
                                         const GivenOwner& owner) override;
    IoResult<EntryInfo> make_empty_file(const OpenFolder& in, const std::string& name) override;
    IoStatus rename(const OpenFolder& from, const std::string& from_name, const OpenFolder& to,
                    const std::string& to_name) override;
    IoStatus exchange(const OpenFolder& a, const std::string& a_name, const OpenFolder& b,
                      const std::string& b_name) override;
    IoStatus remove_file(const OpenFolder& in, const std::string& name) override;
    IoStatus remove_empty_folder(const OpenFolder& in, const std::string& name) override;
    IoStatus set_folder_mode(const OpenFolder& folder, std::uint32_t mode) override;
    IoStatus set_folder_owner(const OpenFolder& folder, std::uint32_t owner, std::uint32_t group) override;
    IoStatus set_file_mode(const OpenFile& file, std::uint32_t mode) override;
    IoStatus sync_folder(const OpenFolder& folder) override;
    IoStatus sync_file_system(const OpenFolder& folder) override;

    IoResult<EntryInfo> entry_info(const std::filesystem::path& path) override;
    IoResult<EntryInfo> resolved_info(const std::filesystem::path& path) override;
    IoResult<std::filesystem::path> resolve_links(const std::filesystem::path& path) override;
    IoResult<FolderHandle> open_folder(const std::filesystem::path& path) override;
    IoResult<std::string> read_file(const std::filesystem::path& path) override;
    IoStatus write_new_file(const std::filesystem::path& path, std::string_view bytes) override;
    IoStatus write_new_file(const std::filesystem::path& path, ByteSource& bytes) override;
    IoStatus write_new_unflushed_file(const std::filesystem::path& path, ByteSource& bytes) override;
    IoStatus copy_to_new_file(const std::filesystem::path& from, const std::filesystem::path& to) override;
    IoStatus rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    IoStatus remove_file(const std::filesystem::path& path) override;
    IoStatus make_folder(const std::filesystem::path& path, std::uint32_t mode) override;
    IoStatus sync_folder(const std::filesystem::path& path) override;

private:
    struct PathFault {
        FileOp op;
        std::filesystem::path path;
        int code;
    };

    // Logs the call and answers the error number it must fail with, if any.
    std::optional<int> record(FileOp op, const std::filesystem::path& path);

    void written_unflushed(const std::filesystem::path& file);
    void flushed_file(const std::filesystem::path& file);
    void removed(const std::filesystem::path& entry);
    void renamed(const std::filesystem::path& from, const std::filesystem::path& to,
                 std::optional<std::string> replaced);
    void exchanged(const std::filesystem::path& a, const std::filesystem::path& b);
    void flushed(std::uint64_t device);
    void flushed_folder(const std::filesystem::path& folder);
    void lose_unflushed();

    FileOps& real_;
    mutable std::mutex mutex_;
    std::vector<FileOpCall> log_;
    std::size_t counted_ = 0;
    std::size_t changes_counted_ = 0;  // the calls among them that change or flush something
    std::optional<std::pair<FileOp, std::filesystem::path>> action_match_;
    std::optional<std::size_t> failing_call_;
    int failing_call_code_ = 0;
    std::optional<std::size_t> power_cut_at_;
    std::optional<std::size_t> power_cut_before_change_;
    std::optional<std::size_t> stopped_at_;
    std::vector<PathFault> path_faults_;
    std::optional<std::size_t> action_at_;
    std::function<void()> action_;
    std::vector<std::filesystem::path> unflushed_;  // files whose bytes no flush has reached yet
    struct UnflushedRename {
        std::filesystem::path from;
        std::filesystem::path to;
        std::optional<std::string> replaced;  // the bytes of the file it replaced
        bool exchange = false;                // the two entries swapped names
    };
    std::vector<UnflushedRename> unflushed_renames_;  // in the order they were done
};

// Arms a FaultyFileOps for one scope of a test: it starts as new there, and its faults end with it.
class FaultScope {
public:
    explicit FaultScope(FaultyFileOps& ops) : ops_(ops) { ops_.reset(); }
    ~FaultScope() { ops_.reset(); }
    FaultScope(const FaultScope&) = delete;
    FaultScope& operator=(const FaultScope&) = delete;

    FaultyFileOps* operator->() { return &ops_; }
    FaultyFileOps& get() { return ops_; }

private:
    FaultyFileOps& ops_;
};

}  // namespace quendrel::testing
