#pragma once
// A file system of a test's own: ext4 on a loop device over an image in a temporary folder, mounted in
// another. It can be mounted again from another loop device, so that it comes back with every inode and
// birth time it had under another device number, as a disk does after a boot that found the disks in
// another order. It needs root, the loop driver, losetup and mkfs.ext4: where any is missing, it says
// why and a test skips.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace quendrel::testing {

class LoopMount {
public:
    // `mkfs_options`: what mkfs.ext4 is given besides, such as {"-I", "128"} for inodes too small to keep
    // birth times.
    explicit LoopMount(const std::vector<std::string>& mkfs_options = {}) {
        if (::geteuid() != 0) {
            unavailable_ = "needs root to make a loop device";
            return;
        }
        std::filesystem::resize_file(create_image(), 64u << 20);
        device_ = attach();
        if (device_.empty()) return;
        std::string make = "mkfs.ext4 -q -F";
        for (const std::string& option : mkfs_options) make += " " + option;
        if (!run(make + " " + device_)) return;
        if (!run("mount " + device_ + " " + point_.path().string())) return;
        mounted_ = true;
    }
    ~LoopMount() {
        if (mounted_ && !run("umount " + point_.path().string())) run("umount --lazy " + point_.path().string());
        if (!device_.empty()) run("losetup -d " + device_);
    }
    LoopMount(const LoopMount&) = delete;
    LoopMount& operator=(const LoopMount&) = delete;

    // Why there is no file system here; nothing when there is.
    std::optional<std::string> unavailable() const {
        if (mounted_) return std::nullopt;
        return unavailable_.empty() ? std::string("the loop device could not be set up") : unavailable_;
    }
    const std::filesystem::path& path() const { return point_.path(); }

    // The device number its entries have now.
    std::uint64_t device() const {
        struct stat st {};
        return ::stat(point_.path().c_str(), &st) == 0 ? st.st_dev : 0;
    }

    // Unmounts it (nothing may be open in it) and mounts it again from another loop device.
    bool mount_under_another_device() {
        if (!mounted_ || !run("umount " + point_.path().string())) return false;
        mounted_ = false;
        // The first loop device is still attached, so the one found now is another.
        const std::string other = attach();
        if (other.empty()) return false;
        run("losetup -d " + device_);
        device_ = other;
        mounted_ = run("mount " + device_ + " " + point_.path().string());
        return mounted_;
    }

private:
    std::filesystem::path create_image() {
        const std::filesystem::path image = image_folder_.path() / "disk.img";
        std::FILE* made = std::fopen(image.c_str(), "w");
        if (made != nullptr) std::fclose(made);
        return image;
    }

    // A loop device newly attached to the image; empty, and the reason kept, where none could be.
    std::string attach() {
        const std::string command = "losetup --find --show " + (image_folder_.path() / "disk.img").string() + " 2>&1";
        std::FILE* output = ::popen(command.c_str(), "r");
        if (output == nullptr) {
            unavailable_ = "losetup could not be run";
            return {};
        }
        std::string text;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, output) != nullptr) text += buffer;
        const int status = ::pclose(output);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        if (status != 0 || !text.starts_with("/dev/")) {
            unavailable_ = "no loop device: " + text;
            return {};
        }
        return text;
    }

    bool run(const std::string& command) {
        const std::string quiet = command + " >/dev/null 2>&1";
        if (std::system(quiet.c_str()) == 0) return true;
        unavailable_ = command + " failed";
        return false;
    }

    TempFolder image_folder_;
    TempFolder point_;
    std::string device_;
    bool mounted_ = false;
    std::string unavailable_;
};

}  // namespace quendrel::testing
