#pragma once
// What the Linux services share about open folders and files: their descriptors.

#include <unistd.h>

#include <filesystem>

#include "platform/file_ops.h"

namespace quendrel {

// A descriptor owned by one object, closed with it.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now so that a failing close (delayed write error) is reported.
    IoStatus close();

private:
    int fd_;
};

int descriptor_of(const OpenFolder& folder);
int descriptor_of(const OpenFile& file);

// A file handle around a descriptor that it takes over: what it is open for must be a regular file.
IoResult<FileHandle> file_from_descriptor(Fd fd, std::filesystem::path path);

// The entry `name` that this process has just created in `folder`: with `owner` FolderOwner it is given
// the owner and group of the folder, through a descriptor of the entry itself, never by path. Failures
// are ignored: the entry stays usable by the elevated run, only its owner is wrong.
void give_to_folder_owner(CreatedEntryOwner owner, int folder, const char* name);
// The same for a created file still open as `entry`.
void give_open_entry_to_folder_owner(CreatedEntryOwner owner, int folder, int entry);

}  // namespace quendrel
