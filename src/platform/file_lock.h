#pragma once
// An exclusive lock on a file, shared by every process that locks the same file. The system drops it
// when its holder ends, however it ends, so a lock is never left stale by a crash.

#include <chrono>
#include <filesystem>
#include <optional>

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

private:
    int descriptor_ = -1;
};

// Locks `file` (created when missing, for `owner`), waiting at most `wait` while another holder has
// it. Nothing when the wait ran out; an error when the file cannot be opened or locked at all. Two
// locks taken in one process exclude each other too.
IoResult<std::optional<FileLock>> lock_file(const std::filesystem::path& file, std::chrono::milliseconds wait,
                                            CreatedEntryOwner owner);

// The same on an open folder itself, which needs no lock file of its own.
IoResult<std::optional<FileLock>> lock_folder(const OpenFolder& folder, std::chrono::milliseconds wait);

}  // namespace quendrel
