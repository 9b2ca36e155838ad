#include "platform/program_trust.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/display_library.h"
#include "platform/linux/core/descriptors.h"
#include "platform/linux/removed_file.h"

namespace quendrel {
namespace {

using std::filesystem::path;
using Fault = ProgramTrustFault;
using Kind = ProgramTrustFault::Kind;

constexpr int most_links = 40;  // on one path, as the kernel allows

// A POSIX ACL as the kernel keeps it in this attribute: a version word, then entries of a tag (16
// bits), permissions (16 bits) and an id (32 bits), all little-endian.
constexpr const char* acl_attribute = "system.posix_acl_access";
constexpr std::size_t acl_header_size = 4;
constexpr std::size_t acl_entry_size = 8;
constexpr std::uint16_t acl_owner_tag = 0x01;
constexpr std::uint16_t acl_mask_tag = 0x10;
constexpr std::uint16_t acl_write = 0x02;

std::uint16_t little_endian_16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Whether an ACL entry other than the owner's grants write: a named user or group, the owning group
// or others. The mask is not counted: an entry that grants write names someone meant to write.
// Read through the descriptor's own path, so that a descriptor opened only to look (O_PATH) will do.
Result<bool, int> acl_lets_others_write(int fd) {
    const std::string at = "/proc/self/fd/" + std::to_string(fd);
    std::string acl(acl_header_size + 16 * acl_entry_size, '\0');
    for (;;) {
        const ssize_t size = ::getxattr(at.c_str(), acl_attribute, acl.data(), acl.size());
        if (size >= 0) {
            acl.resize(static_cast<std::size_t>(size));
            break;
        }
        if (errno == ENODATA || errno == ENOTSUP) return false;  // no ACL: the mode bits say it all
        if (errno != ERANGE) return Result<bool, int>::failure(errno);
        acl.resize(acl.size() * 2);
    }
    if (acl.size() < acl_header_size || (acl.size() - acl_header_size) % acl_entry_size != 0)
        return Result<bool, int>::failure(EILSEQ);
    for (std::size_t entry = acl_header_size; entry < acl.size(); entry += acl_entry_size) {
        const std::uint16_t tag = little_endian_16(acl, entry);
        const bool writes = (little_endian_16(acl, entry + 2) & acl_write) != 0;
        if (writes && tag != acl_owner_tag && tag != acl_mask_tag) return true;
    }
    return false;
}

// Why someone other than root could change the entry open as `fd` at `where`; nothing when no one
// can.
std::optional<Fault> others_can_change_entry(int fd, const struct stat& info, const path& where) {
    if (info.st_uid != 0 || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return Fault{Kind::OthersCanChange, where};
    const auto acl = acl_lets_others_write(fd);
    if (!acl) return Fault{Kind::Unchecked, where, acl.error()};
    if (acl.value()) return Fault{Kind::OthersCanChange, where};
    return std::nullopt;
}

std::deque<std::string> names_of(const path& text) {
    std::deque<std::string> names;
    for (const path& name : text.relative_path()) names.push_back(name.native());
    return names;
}

// The entry a path leads to, open only to look at it, with what it is and where it was found.
struct Reached {
    Fd entry;
    struct stat info {};
    path where;
};

Result<Reached, Fault> open_root() {
    Reached root{Fd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), {}, "/"};
    if (root.entry.get() < 0 || ::fstat(root.entry.get(), &root.info) != 0)
        return Result<Reached, Fault>::failure({Kind::Unchecked, "/", errno});
    return root;
}

// The link open as `fd`, read through the descriptor: the link that was looked at, not one put there
// since.
Result<std::string, int> link_text(int fd) {
    std::string text(4096, '\0');
    const ssize_t size = ::readlinkat(fd, "", text.data(), text.size());
    if (size < 0) return Result<std::string, int>::failure(errno);
    if (static_cast<std::size_t>(size) == text.size()) return Result<std::string, int>::failure(ENAMETOOLONG);
    text.resize(static_cast<std::size_t>(size));
    return text;
}

// Walks from "/" to `file` one name at a time, never through a link unless the folder holding it was
// found to be root's alone (what the link says is then root's word), and counts every folder passed.
Result<Reached, Fault> walk_root_alone(const path& file) {
    using Walked = Result<Reached, Fault>;
    if (!file.is_absolute()) return Walked::failure({Kind::Unchecked, file, ENOENT});
    auto at = open_root();
    if (!at) return at;
    if (auto fault = others_can_change_entry(at.value().entry.get(), at.value().info, "/")) return Walked::failure(*fault);
    std::deque<std::string> rest = names_of(file);
    int links = 0;
    while (!rest.empty()) {
        const std::string name = std::move(rest.front());
        rest.pop_front();
        if (name.empty() || name == ".") continue;
        Reached next{Fd(::openat(at.value().entry.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)), {},
                     name == ".." ? at.value().where.parent_path() : at.value().where / name};
        if (next.entry.get() < 0 || ::fstat(next.entry.get(), &next.info) != 0)
            return Walked::failure({Kind::Unchecked, next.where, errno});
        if (S_ISLNK(next.info.st_mode)) {
            if (++links > most_links) return Walked::failure({Kind::Unchecked, next.where, ELOOP});
            const auto text = link_text(next.entry.get());
            if (!text) return Walked::failure({Kind::Unchecked, next.where, text.error()});
            const std::deque<std::string> named = names_of(text.value());
            rest.insert(rest.begin(), named.begin(), named.end());
            if (path(text.value()).is_absolute()) at = open_root();
            if (!at) return at;
            continue;
        }
        if (auto fault = others_can_change_entry(next.entry.get(), next.info, next.where)) return Walked::failure(*fault);
        at = std::move(next);
    }
    return at;
}

// The file of the program that runs now, as far as its name still leads to it.
Result<path, Fault> running_file() {
    using Running = Result<path, Fault>;
    std::error_code error;
    const path named = std::filesystem::read_symlink("/proc/self/exe", error);
    struct stat running {};
    if (error || ::stat("/proc/self/exe", &running) != 0)
        return Running::failure({Kind::Unchecked, "/proc/self/exe", error ? error.value() : errno});
    auto reached = walk_root_alone(named);
    if (!reached) {
        const std::optional<std::string> before_removal = name_before_removal(named.native());
        if (reached.error().error == ENOENT && before_removal) return Running::failure({Kind::Replaced, *before_removal});
        return Running::failure(reached.error());
    }
    const struct stat& found = reached.value().info;
    if (found.st_dev != running.st_dev || found.st_ino != running.st_ino) return Running::failure({Kind::Replaced, named});
    return named;
}

// The display library is loaded only when a box, the tray or the window needs it; a run started
// elevated may load it even if this one has not.
std::optional<path> display_library_beside_core() {
    Dl_info core{};
    if (::dladdr(reinterpret_cast<const void*>(&program_root_alone_can_change), &core) == 0 || core.dli_fname == nullptr)
        return std::nullopt;
    const path display = path(core.dli_fname).parent_path() / display_library_file;
    struct stat info {};
    if (::lstat(display.c_str(), &info) != 0 && errno == ENOENT) return std::nullopt;
    return display;
}

// Every library this process has loaded, and the display library.
std::vector<path> loaded_libraries() {
    std::vector<path> libraries;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            // The program itself comes without a name, and the kernel's vDSO has no path: neither is
            // a file of its own.
            if (info->dlpi_name != nullptr && std::string_view(info->dlpi_name).find('/') != std::string_view::npos)
                static_cast<std::vector<path>*>(found)->emplace_back(info->dlpi_name);
            return 0;
        },
        &libraries);
    if (auto display = display_library_beside_core()) libraries.push_back(*display);
    return libraries;
}

}  // namespace

std::optional<ProgramTrustFault> others_can_change(const std::vector<std::filesystem::path>& files) {
    for (const path& file : files) {
        if (auto reached = walk_root_alone(file); !reached) return reached.error();
    }
    return std::nullopt;
}

Result<std::filesystem::path, ProgramTrustFault> program_root_alone_can_change() {
    auto program = running_file();
    if (!program) return program;
    if (auto fault = others_can_change(loaded_libraries())) {
        return Result<std::filesystem::path, ProgramTrustFault>::failure(*fault);
    }
    return program;
}

}  // namespace quendrel
