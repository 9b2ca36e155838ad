/*
 * Wraps a real FileOps so that tests can count, log and fail its calls, and can simulate a power
 * cut or a kill. Every forwarding method first goes through record, which runs any armed action,
 * bumps the counters under the mutex and answers the error to fail with; the real call is made
 * only when it answers none. Calls that write without a flush, rename, exchange or remove then
 * update unflushed_ and unflushed_renames_, and the flushing calls prune those lists without
 * reaching the disk. When the power-cut call comes, lose_unflushed empties the unflushed files and
 * undoes the pending renames newest first, directly on the real file system.
 */
#include "platform/fake/faulty_file_ops.h"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace quendrel::testing {
namespace {

// Turns an error number into the failure of any result type, so every forwarder fails the same
// way.
template <class T>
IoResult<T> fail_with(int code) {
    return IoResult<T>::failure(IoError{code});
}

// What a flush would check before it reaches the disk.
IoStatus existing_folder(FileOps& real, const std::filesystem::path& path) {
    // A lookup that fails passes its own error on; an entry that exists as anything other than a
    // folder fails with ENOTDIR.
    auto info = real.entry_info(path);
    if (!info) return IoStatus::failure(info.error());
    if (info.value().type != EntryType::Folder) return IoStatus::failure(IoError{ENOTDIR});
    return {};
}

// A rename that a power cut takes back, as the file system's own journal does: whatever the modes. A
// user's process needs write permission on a folder it moves into another folder, which the switch
// takes only for the moment; the disk needs none.
void rename_back(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& failed) {
    namespace fs = std::filesystem;
    // The plain rename is tried first; only a permission refusal goes on to lending, and any other
    // result, success included, is final.
    fs::rename(from, to, failed);
    if (failed != std::errc::permission_denied) return;
    // Lends owner write to a folder that lacks it and reports whether it did; a non-folder, an
    // already writable folder or a failed status lookup is left alone and reports false, so only
    // what was lent is later taken back.
    const auto writable = [](const fs::path& folder) {
        std::error_code ignored;
        const fs::file_status status = fs::symlink_status(folder, ignored);
        if (!fs::is_directory(status) || (status.permissions() & fs::perms::owner_write) != fs::perms::none)
            return false;
        fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add, ignored);
        return true;
    };
    // The moved entry is lent write when it is a read-only folder, its parent when read-only, and
    // the destination parent only when it is a different folder, so no folder is lent or given
    // back twice.
    const bool moved_lent = writable(from);
    const bool from_lent = writable(from.parent_path());
    const bool to_lent = to.parent_path() != from.parent_path() && writable(to.parent_path());
    // The caller sees the result of the second try; the first refusal is dropped.
    failed.clear();
    fs::rename(from, to, failed);
    std::error_code ignored;
    const auto give_back = [&](const fs::path& folder) {
        fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove, ignored);
    };
    // The moved folder gets its permission back where it now is: under from if the second try
    // failed, under to if it succeeded. Every lent permission goes back, whether or not the rename
    // worked.
    if (moved_lent) give_back(failed ? from : to);
    if (from_lent) give_back(from.parent_path());
    if (to_lent) give_back(to.parent_path());
}

}  // namespace

// Only the look-only operations are listed; any FileOp not listed here counts as a change, so
// cut_power_before_change counts it.
bool changes_or_flushes(FileOp op) {
    switch (op) {
    case FileOp::EntryInfo: case FileOp::ResolvedInfo: case FileOp::ResolveLinks: case FileOp::ListFolder:
    case FileOp::ReadFile: case FileOp::ReadBlocks: case FileOp::ReadLink: case FileOp::OpenFolder:
    case FileOp::SameBytes: case FileOp::FileInfo: case FileOp::OpenFile: case FileOp::FolderInfo:
    case FileOp::ListedWriters:
        return false;
    default:
        return true;
    }
}

// Stores an absolute call number, and record increments counted_ before it compares, so n of 1 is
// the next call; e.g. counted_ 7 and n 2 fail the 9th call. Arming again replaces the earlier
// target and code.
void FaultyFileOps::fail_call(std::size_t n, int code) {
    std::lock_guard lock(mutex_);
    failing_call_ = counted_ + n;
    failing_call_code_ = code;
}

void FaultyFileOps::cut_power_at(std::size_t n) {
    std::lock_guard lock(mutex_);
    power_cut_at_ = counted_ + n;
}

// Counts in changes_counted_ rather than counted_. record turns this target into an absolute
// power_cut_at_ when the matching change arrives, so that call itself fails.
void FaultyFileOps::cut_power_before_change(std::size_t n) {
    std::lock_guard lock(mutex_);
    power_cut_before_change_ = changes_counted_ + n;
}

// Unlike a power cut, reaching stopped_at_ never calls lose_unflushed: later calls only fail with
// EIO.
void FaultyFileOps::stop_at(std::size_t n) {
    std::lock_guard lock(mutex_);
    stopped_at_ = counted_ + n;
}

// before_call and before_matching share the single action_ slot, so arming either one replaces the
// pending action.
void FaultyFileOps::before_call(std::size_t n, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    action_at_ = counted_ + n;
    action_ = std::move(action);
}

void FaultyFileOps::before_matching(FileOp op, const std::filesystem::path& path, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    action_match_.emplace(op, path);
    action_ = std::move(action);
}

// Faults add up; if the same op and path are armed twice, the first entry's code is used, because
// record takes the first match.
void FaultyFileOps::fail_matching(FileOp op, const std::filesystem::path& path, int code) {
    std::lock_guard lock(mutex_);
    path_faults_.push_back({op, path, code});
}

// Leaves the log, the counters, action_match_ and the unflushed lists as they are, so a test can
// disarm faults mid-run and a cut it arms later still loses what is pending.
void FaultyFileOps::clear_faults() {
    std::lock_guard lock(mutex_);
    failing_call_.reset();
    power_cut_at_.reset();
    power_cut_before_change_.reset();
    stopped_at_.reset();
    path_faults_.clear();
    action_at_.reset();
    action_ = nullptr;
}

// clear_faults takes the mutex itself, so it must run before this lock: std::mutex is not
// recursive.
void FaultyFileOps::reset() {
    clear_faults();
    std::lock_guard lock(mutex_);
    action_match_.reset();
    log_.clear();
    counted_ = 0;
    changes_counted_ = 0;
    unflushed_.clear();
    unflushed_renames_.clear();
}

std::size_t FaultyFileOps::call_count() const {
    std::lock_guard lock(mutex_);
    return counted_;
}

std::vector<FileOpCall> FaultyFileOps::calls() const {
    std::lock_guard lock(mutex_);
    return log_;
}

void FaultyFileOps::clear_log() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

std::optional<int> FaultyFileOps::record(FileOp op, const std::filesystem::path& path) {
    // The action is taken out under the lock but run after the lock is released. An action that
    // calls this FileOps therefore goes through record without deadlocking, and its calls are
    // counted before this one.
    std::function<void()> action;
    {
        std::lock_guard lock(mutex_);
        const bool matches = action_match_ && action_match_->first == op && action_match_->second == path;
        // Either trigger fires the action once and disarms both, since the action is moved out of
        // action_.
        if (action_at_ == counted_ + 1 || matches) {
            action = std::move(action_);
            action_at_.reset();
            action_match_.reset();
        }
    }
    if (action) action();
    std::lock_guard lock(mutex_);
    ++counted_;
    if (changes_or_flushes(op)) {
        ++changes_counted_;
        // A change-counted cut becomes an absolute cut at this very call, so this change fails and
        // does nothing. E.g. changes_counted_ 4 and n 1 arm 5; the next writing call, say the 11th
        // overall, gets power_cut_at_ 11. A cut already armed by call count keeps precedence.
        if (!power_cut_at_ && power_cut_before_change_ == changes_counted_) power_cut_at_ = counted_;
    }
    std::optional<int> code;
    // A one-shot failure, cleared as soon as it fires.
    if (failing_call_ == counted_) {
        code = failing_call_code_;
        failing_call_.reset();
    }
    // Power and stop faults override any one-shot code with EIO from their call on. Only the call
    // equal to the cut loses unflushed data, so that loss happens once.
    const bool power_goes = power_cut_at_ && counted_ == *power_cut_at_;
    if (power_cut_at_ && counted_ >= *power_cut_at_) code = EIO;
    if (stopped_at_ && counted_ >= *stopped_at_) code = EIO;
    // Path faults apply only when no other code was chosen, and the first matching fault wins.
    for (const auto& fault : path_faults_) {
        if (!code && fault.op == op && fault.path == path) code = fault.code;
    }
    log_.push_back({op, path, code.has_value()});
    // Runs with the mutex still held and uses real_ directly, so its own file work is neither
    // counted nor logged.
    if (power_goes) lose_unflushed();
    return code;
}

void FaultyFileOps::written_unflushed(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    unflushed_.push_back(file);
}

void FaultyFileOps::removed(const std::filesystem::path& entry) {
    std::lock_guard lock(mutex_);
    // Only the exact path is dropped from unflushed_.
    std::erase(unflushed_, entry);
    // Changes of names are kept in order: a removal that stays keeps every rename before it.
    unflushed_renames_.clear();
}

void FaultyFileOps::renamed(const std::filesystem::path& from, const std::filesystem::path& to,
                            std::optional<std::string> replaced) {
    std::lock_guard lock(mutex_);
    // Whatever the rename replaced is gone; what it moved keeps its unflushed bytes.
    std::erase_if(unflushed_, [&](const std::filesystem::path& file) {
        // lexically_relative gives "." for the path itself, a path not starting with ".." for
        // anything beneath it, and an empty path when none can be formed, so the entry and all its
        // contents count as inside.
        const auto inside = file.lexically_relative(to);
        return !inside.empty() && *inside.begin() != "..";
    });
    // E.g. with from /a/d and to /a/e: /a/d gives "." and becomes /a/e, /a/d/f gives "f" and
    // becomes /a/e/f, and /a/g stays as it is.
    for (auto& file : unflushed_) {
        const auto inside = file.lexically_relative(from);
        if (!inside.empty() && *inside.begin() != "..") file = inside == "." ? to : to / inside;
    }
    // Kept in order so that lose_unflushed can undo the renames newest first.
    unflushed_renames_.push_back({from, to, std::move(replaced)});
}

void FaultyFileOps::exchanged(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::lock_guard lock(mutex_);
    // What is unflushed under either name is now under the other.
    for (auto& file : unflushed_) {
        // Each file is tested against a first and against b only otherwise, so a file is moved at
        // most once and never swapped back in the same pass.
        const auto in_a = file.lexically_relative(a), in_b = file.lexically_relative(b);
        if (!in_a.empty() && *in_a.begin() != "..") {
            file = in_a == "." ? b : b / in_a;
        } else if (!in_b.empty() && *in_b.begin() != "..") {
            file = in_b == "." ? a : a / in_b;
        }
    }
    // An exchange keeps no replaced bytes: both entries survive and only their names swap.
    unflushed_renames_.push_back({a, b, std::nullopt, true});
}

void FaultyFileOps::flushed(std::uint64_t device) {
    std::lock_guard lock(mutex_);
    // A rename counts as on the device when its target folder is on it, is missing, or cannot be
    // looked up.
    const auto on_device = [&](const std::filesystem::path& path) {
        auto info = real_.entry_info(path);
        return !info || info.value().type == EntryType::Missing || info.value().device == device;
    };
    // A file is dropped when it is on the device, is no longer a regular file, or cannot be looked
    // up.
    std::erase_if(unflushed_, [&](const std::filesystem::path& file) {
        auto file_info = real_.entry_info(file);
        return !file_info || file_info.value().type != EntryType::File || file_info.value().device == device;
    });
    std::erase_if(unflushed_renames_,
                  [&](const UnflushedRename& rename) { return on_device(rename.to.parent_path()); });
}

// Drops only the exact path; renames are not touched.
void FaultyFileOps::flushed_file(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    std::erase(unflushed_, file);
}

// Compares the folder path with each rename's target parent element by element, so the same folder
// under another spelling does not match.
void FaultyFileOps::flushed_folder(const std::filesystem::path& folder) {
    std::lock_guard lock(mutex_);
    std::erase_if(unflushed_renames_, [&](const UnflushedRename& rename) { return rename.to.parent_path() == folder; });
}

// Called with the mutex held.
void FaultyFileOps::lose_unflushed() {
    // Only entries that are still regular files are truncated to zero bytes; anything else under
    // that name is skipped.
    for (const auto& file : unflushed_) {
        auto info = real_.entry_info(file);
        if (info && info.value().type == EntryType::File) {
            std::error_code ignored;
            std::filesystem::resize_file(file, 0, ignored);
        }
    }
    unflushed_.clear();
    // Newest first, so a rename that built on an earlier one is undone before it: a→b then b→c
    // comes back as c→b, then b→a.
    for (auto rename = unflushed_renames_.rbegin(); rename != unflushed_renames_.rend(); ++rename) {
        std::error_code failed;
        if (rename->exchange) {
            // Swapped back through a third name: the test's tree is the only one looking.
            const std::filesystem::path between = rename->from.string() + ".power-cut-exchange";
            // A failed step stops this swap but not the loop: the older renames are still undone.
            rename_back(rename->from, between, failed);
            if (!failed) rename_back(rename->to, rename->from, failed);
            if (!failed) rename_back(between, rename->to, failed);
            continue;
        }
        // Moves the entry back to from. Only if that worked and the rename had replaced a file is
        // the file at to recreated from the kept bytes.
        rename_back(rename->to, rename->from, failed);
        if (failed || !rename->replaced) continue;
        std::ofstream(rename->to, std::ios::binary) << *rename->replaced;
    }
    unflushed_renames_.clear();
}

// Every forwarder below has the same shape: record first, and if it answers an error number,
// return that failure without touching the real file system; otherwise forward the call.
IoResult<FolderHandle> FaultyFileOps::open_root() {
    if (auto code = record(FileOp::OpenFolder, "/")) return fail_with<FolderHandle>(*code);
    return real_.open_root();
}

IoResult<FolderHandle> FaultyFileOps::open_folder(const OpenFolder& in, const std::string& name) {
    if (auto code = record(FileOp::OpenFolder, in.path() / name)) return fail_with<FolderHandle>(*code);
    return real_.open_folder(in, name);
}

// Forwarded without record, so this call is never counted, logged or failed.
std::filesystem::path FaultyFileOps::lasting_path(const OpenFolder& folder) { return real_.lasting_path(folder); }

IoResult<EntryInfo> FaultyFileOps::folder_info(const OpenFolder& folder) {
    if (auto code = record(FileOp::FolderInfo, folder.path())) return fail_with<EntryInfo>(*code);
    return real_.folder_info(folder);
}

IoResult<ListedWriters> FaultyFileOps::listed_writers(const OpenFolder& folder) {
    if (auto code = record(FileOp::ListedWriters, folder.path())) return fail_with<ListedWriters>(*code);
    return real_.listed_writers(folder);
}

IoResult<EntryInfo> FaultyFileOps::entry_info(const OpenFolder& in, const std::string& name) {
    if (auto code = record(FileOp::EntryInfo, in.path() / name)) return fail_with<EntryInfo>(*code);
    return real_.entry_info(in, name);
}

IoResult<FolderListing> FaultyFileOps::list_folder(const OpenFolder& folder) {
    if (auto code = record(FileOp::ListFolder, folder.path())) return fail_with<FolderListing>(*code);
    return real_.list_folder(folder);
}

IoResult<std::string> FaultyFileOps::read_link(const OpenFolder& in, const std::string& name) {
    if (auto code = record(FileOp::ReadLink, in.path() / name)) return fail_with<std::string>(*code);
    return real_.read_link(in, name);
}

IoResult<FileHandle> FaultyFileOps::open_file(const OpenFolder& in, const std::string& name) {
    if (auto code = record(FileOp::OpenFile, in.path() / name)) return fail_with<FileHandle>(*code);
    return real_.open_file(in, name);
}

IoResult<EntryInfo> FaultyFileOps::file_info(const OpenFile& file) {
    if (auto code = record(FileOp::FileInfo, file.path())) return fail_with<EntryInfo>(*code);
    return real_.file_info(file);
}

IoStatus FaultyFileOps::read_blocks(const OpenFile& file, ByteSink& sink) {
    if (auto code = record(FileOp::ReadBlocks, file.path())) return IoStatus::failure(IoError{*code});
    return real_.read_blocks(file, sink);
}

IoResult<bool> FaultyFileOps::same_bytes(const OpenFile& a, const OpenFile& b, std::span<unsigned char> buffer) {
    // Only a's path is recorded, so a matching fault or action must name the first file.
    if (auto code = record(FileOp::SameBytes, a.path())) return fail_with<bool>(*code);
    return real_.same_bytes(a, b, buffer);
}

IoResult<EntryInfo> FaultyFileOps::copy_file(const OpenFile& from, const OpenFolder& to, const std::string& to_name,
                                             ByteSink* through, CopyLength length, const GivenOwner& owner) {
    // Recorded under the source path, while the copied bytes are tracked as unflushed under the
    // destination.
    if (auto code = record(FileOp::CopyFile, from.path())) return fail_with<EntryInfo>(*code);
    auto copied = real_.copy_file(from, to, to_name, through, length, owner);
    if (copied) written_unflushed(to.path() / to_name);
    return copied;
}

IoResult<FolderHandle> FaultyFileOps::make_folder(const OpenFolder& in, const std::string& name) {
    if (auto code = record(FileOp::MakeFolder, in.path() / name)) return fail_with<FolderHandle>(*code);
    // Made entries are not tracked, so a power cut leaves them in place.
    return real_.make_folder(in, name);
}

IoResult<EntryInfo> FaultyFileOps::make_link(const std::string& target, const OpenFolder& in, const std::string& name,
                                             const GivenOwner& owner) {
    if (auto code = record(FileOp::MakeLink, in.path() / name)) return IoResult<EntryInfo>::failure(IoError{*code});
    return real_.make_link(target, in, name, owner);
}

IoResult<EntryInfo> FaultyFileOps::make_fifo(const OpenFolder& in, const std::string& name, std::uint32_t mode,
                                             const GivenOwner& owner) {
    if (auto code = record(FileOp::MakeFifo, in.path() / name)) return IoResult<EntryInfo>::failure(IoError{*code});
    return real_.make_fifo(in, name, mode, owner);
}

IoResult<EntryInfo> FaultyFileOps::make_socket_node(const OpenFolder& in, const std::string& name, std::uint32_t mode,
                                                    const GivenOwner& owner) {
    if (auto code = record(FileOp::MakeSocketNode, in.path() / name))
        return IoResult<EntryInfo>::failure(IoError{*code});
    return real_.make_socket_node(in, name, mode, owner);
}

IoResult<EntryInfo> FaultyFileOps::make_empty_file(const OpenFolder& in, const std::string& name) {
    if (auto code = record(FileOp::MakeEmptyFile, in.path() / name)) return IoResult<EntryInfo>::failure(IoError{*code});
    return real_.make_empty_file(in, name);
}

IoStatus FaultyFileOps::rename(const OpenFolder& from, const std::string& from_name, const OpenFolder& to,
                               const std::string& to_name) {
    if (auto code = record(FileOp::Rename, from.path() / from_name)) return IoStatus::failure(IoError{*code});
    auto done = real_.rename(from, from_name, to, to_name);  // never replaces an entry
    // Nothing was replaced, so no bytes are kept for a power cut to bring back.
    if (done) renamed(from.path() / from_name, to.path() / to_name, std::nullopt);
    return done;
}

IoStatus FaultyFileOps::exchange(const OpenFolder& a, const std::string& a_name, const OpenFolder& b,
                                 const std::string& b_name) {
    if (auto code = record(FileOp::Exchange, a.path() / a_name)) return IoStatus::failure(IoError{*code});
    auto done = real_.exchange(a, a_name, b, b_name);
    if (done) exchanged(a.path() / a_name, b.path() / b_name);
    return done;
}

IoStatus FaultyFileOps::remove_file(const OpenFolder& in, const std::string& name) {
    if (auto code = record(FileOp::RemoveFile, in.path() / name)) return IoStatus::failure(IoError{*code});
    auto done = real_.remove_file(in, name);
    if (done) removed(in.path() / name);
    return done;
}

IoStatus FaultyFileOps::remove_empty_folder(const OpenFolder& in, const std::string& name) {
    if (auto code = record(FileOp::RemoveEmptyFolder, in.path() / name)) return IoStatus::failure(IoError{*code});
    auto done = real_.remove_empty_folder(in, name);
    if (done) removed(in.path() / name);
    return done;
}

IoStatus FaultyFileOps::set_folder_mode(const OpenFolder& folder, std::uint32_t mode) {
    if (auto code = record(FileOp::SetMode, folder.path())) return IoStatus::failure(IoError{*code});
    return real_.set_folder_mode(folder, mode);
}

IoStatus FaultyFileOps::set_folder_owner(const OpenFolder& folder, std::uint32_t owner, std::uint32_t group) {
    if (auto code = record(FileOp::SetOwner, folder.path())) return IoStatus::failure(IoError{*code});
    return real_.set_folder_owner(folder, owner, group);
}

IoStatus FaultyFileOps::set_file_mode(const OpenFile& file, std::uint32_t mode) {
    if (auto code = record(FileOp::SetMode, file.path())) return IoStatus::failure(IoError{*code});
    return real_.set_file_mode(file, mode);
}

IoStatus FaultyFileOps::sync_folder(const OpenFolder& folder) {
    if (auto code = record(FileOp::SyncFolder, folder.path())) return IoStatus::failure(IoError{*code});
    // No sync reaches the disk. Only the folder's info is asked for; if that fails, its error is
    // returned and nothing counts as flushed.
    auto info = real_.folder_info(folder);
    if (!info) return IoStatus::failure(info.error());
    flushed_folder(folder.path());
    return {};
}

IoStatus FaultyFileOps::sync_file_system(const OpenFolder& folder) {
    if (auto code = record(FileOp::SyncFileSystem, folder.path())) return IoStatus::failure(IoError{*code});
    // The folder's device stands for its file system: everything tracked on that device counts as
    // flushed.
    auto info = real_.folder_info(folder);
    if (!info) return IoStatus::failure(info.error());
    flushed(info.value().device);
    return {};
}

IoResult<EntryInfo> FaultyFileOps::entry_info(const std::filesystem::path& path) {
    if (auto code = record(FileOp::EntryInfo, path)) return fail_with<EntryInfo>(*code);
    return real_.entry_info(path);
}

IoResult<EntryInfo> FaultyFileOps::resolved_info(const std::filesystem::path& path) {
    if (auto code = record(FileOp::ResolvedInfo, path)) return fail_with<EntryInfo>(*code);
    return real_.resolved_info(path);
}

IoResult<std::filesystem::path> FaultyFileOps::resolve_links(const std::filesystem::path& path) {
    if (auto code = record(FileOp::ResolveLinks, path)) return fail_with<std::filesystem::path>(*code);
    return real_.resolve_links(path);
}

IoResult<FolderHandle> FaultyFileOps::open_folder(const std::filesystem::path& path) {
    if (auto code = record(FileOp::OpenFolder, path)) return fail_with<FolderHandle>(*code);
    return real_.open_folder(path);
}

IoResult<std::string> FaultyFileOps::read_file(const std::filesystem::path& path) {
    if (auto code = record(FileOp::ReadFile, path)) return fail_with<std::string>(*code);
    return real_.read_file(path);
}

IoStatus FaultyFileOps::write_new_file(const std::filesystem::path& path, std::string_view bytes) {
    if (auto code = record(FileOp::WriteFile, path)) return IoStatus::failure(IoError{*code});
    auto written = real_.write_new_file(path, bytes);
    // write_new_file flushes on its own, so any earlier unflushed entry for this path is dropped.
    if (written) flushed_file(path);
    return written;
}

IoStatus FaultyFileOps::write_new_file(const std::filesystem::path& path, ByteSource& bytes) {
    if (auto code = record(FileOp::WriteFile, path)) return IoStatus::failure(IoError{*code});
    auto written = real_.write_new_file(path, bytes);
    if (written) flushed_file(path);
    return written;
}

IoStatus FaultyFileOps::write_new_unflushed_file(const std::filesystem::path& path, ByteSource& bytes) {
    if (auto code = record(FileOp::WriteUnflushedFile, path)) return IoStatus::failure(IoError{*code});
    auto written = real_.write_new_unflushed_file(path, bytes);
    if (written) written_unflushed(path);
    return written;
}

IoStatus FaultyFileOps::copy_to_new_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Recorded under the destination path, unlike copy_file.
    if (auto code = record(FileOp::CopyToNewFile, to)) return IoStatus::failure(IoError{*code});
    auto copied = real_.copy_to_new_file(from, to);
    if (copied) written_unflushed(to);
    return copied;
}

IoStatus FaultyFileOps::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (auto code = record(FileOp::Rename, from)) return IoStatus::failure(IoError{*code});
    // The target's bytes are read before the rename, and only when it is a regular file, so that a
    // power cut can recreate it; a failed read keeps no bytes.
    auto target = real_.entry_info(to);
    std::optional<std::string> replaced;
    if (target && target.value().type == EntryType::File) {
        if (auto bytes = real_.read_file(to)) replaced = std::move(bytes.value());
    }
    auto done = real_.rename(from, to);
    if (done) renamed(from, to, std::move(replaced));
    return done;
}

IoStatus FaultyFileOps::remove_file(const std::filesystem::path& path) {
    if (auto code = record(FileOp::RemoveFile, path)) return IoStatus::failure(IoError{*code});
    auto done = real_.remove_file(path);
    if (done) removed(path);
    return done;
}

IoStatus FaultyFileOps::make_folder(const std::filesystem::path& path, std::uint32_t mode) {
    if (auto code = record(FileOp::MakeFolder, path)) return IoStatus::failure(IoError{*code});
    return real_.make_folder(path, mode);
}

IoStatus FaultyFileOps::sync_folder(const std::filesystem::path& path) {
    if (auto code = record(FileOp::SyncFolder, path)) return IoStatus::failure(IoError{*code});
    // Unlike the handle overload, a path that names a non-folder fails with ENOTDIR and its
    // renames are not marked flushed.
    auto existing = existing_folder(real_, path);
    if (existing) flushed_folder(path);
    return existing;
}

}  // namespace quendrel::testing
