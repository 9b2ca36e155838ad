#pragma once
// An exclusive lock on a file, shared by every process that locks the same file. The system drops it
// when its holder ends, however it ends, so a lock is never left stale by a crash.
//
// A lock file is readable and writable by its owner alone, in a folder only the user and root can write:
// no one else can open it, so no one else can hold it. It belongs to the folder's owner from the moment
// it has its name, and one found that does not is replaced, never locked. Its holder may remove it;
// whoever waited for it then finds that the name no longer leads to what it locked, and locks anew.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/file_ops.h"

namespace quendrel {

class FileLock {
public:
    FileLock() = default;
    explicit FileLock(int descriptor) : descriptor_(descriptor) {}
    ~FileLock() { release(); }
    FileLock(FileLock&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return descriptor_ >= 0; }
    void release();

    // Removes the lock file, held, when the name `name` of `folder` still leads to it; ENOENT otherwise.
    // The lock stays held until it is released.
    IoStatus remove_file(const OpenFolder& folder, const std::string& name) const;

private:
    int descriptor_ = -1;
};

// Locks the file `name` of `folder`, waiting at most `wait` while another holder has it. Nothing when the
// wait ran out; an error when the file cannot be opened or locked at all. A missing file is made
// (mode 0600) for `owner`, where only this process acts until it has its name; a file found is opened only
// when it is a regular file of the folder's owner, never through a link or in a way that could block, and
// never given away; one of anyone else's is replaced. Two locks taken in one process exclude each other
// too.
IoResult<std::optional<FileLock>> lock_file(const OpenFolder& folder, const std::string& name,
                                            std::chrono::milliseconds wait, CreatedEntryOwner owner);

// The same for the file a path names, in the folder the path leads to.
IoResult<std::optional<FileLock>> lock_file(const std::filesystem::path& file, std::chrono::milliseconds wait,
                                            CreatedEntryOwner owner);

}  // namespace quendrel
