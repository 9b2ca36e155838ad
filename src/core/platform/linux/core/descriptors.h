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

}  // namespace quendrel
