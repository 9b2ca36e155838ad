#include "platform/linux/core/access_list.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace quendrel {
namespace {

// The layout the kernel gives the attribute: a version, then per entry a tag, permissions and an id,
// all little-endian.
constexpr std::uint32_t list_version = 2;
constexpr std::size_t header_size = 4;
constexpr std::size_t entry_size = 8;
constexpr std::uint16_t named_user = 0x02;
constexpr std::uint16_t owning_group = 0x04;
constexpr std::uint16_t named_group = 0x08;
constexpr std::uint16_t mask_tag = 0x10;
constexpr std::uint16_t may_write = 0x02;

std::uint32_t little_endian(const unsigned char* bytes, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;) value = (value << 8) | bytes[i];
    return value;
}

// The attribute's bytes; empty when there is none. A descriptor opened only to pass (O_PATH) reads
// nothing itself: it is read through the path to it.
IoResult<std::vector<unsigned char>> attribute_of(int entry) {
    using Read = IoResult<std::vector<unsigned char>>;
    static constexpr const char* name = "system.posix_acl_access";
    const std::string through = "/proc/self/fd/" + std::to_string(entry);
    std::vector<unsigned char> bytes(header_size + 16 * entry_size);
    for (;;) {
        ssize_t got = ::fgetxattr(entry, name, bytes.data(), bytes.size());
        if (got < 0 && errno == EBADF) got = ::getxattr(through.c_str(), name, bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            return bytes;
        }
        if (errno == ENODATA || errno == ENOTSUP) return std::vector<unsigned char>{};
        if (errno != ERANGE) return Read::failure(IoError{errno});
        bytes.resize(bytes.size() * 2);
    }
}

}  // namespace

IoResult<ListedWriters> listed_writers_of(int entry) {
    using Listed = IoResult<ListedWriters>;
    auto read = attribute_of(entry);
    if (!read) return Listed::failure(read.error());
    const std::vector<unsigned char>& bytes = read.value();
    if (bytes.empty()) return ListedWriters{};
    if (bytes.size() < header_size || (bytes.size() - header_size) % entry_size != 0 ||
        little_endian(bytes.data(), 4) != list_version)
        return Listed::failure(IoError{EINVAL});
    // A list that names anyone has a mask; without one, nothing limits the entries.
    std::uint16_t mask = 0x7;
    for (std::size_t at = header_size; at < bytes.size(); at += entry_size) {
        if (little_endian(&bytes[at], 2) == mask_tag)
            mask = static_cast<std::uint16_t>(little_endian(&bytes[at + 2], 2));
    }
    ListedWriters writers{false, {}, {}};
    for (std::size_t at = header_size; at < bytes.size(); at += entry_size) {
        const auto tag = little_endian(&bytes[at], 2);
        const bool writes = (little_endian(&bytes[at + 2], 2) & mask & may_write) != 0;
        const std::uint32_t id = little_endian(&bytes[at + 4], 4);
        if (tag == owning_group) writers.group = writes;
        if (!writes) continue;
        if (tag == named_user) writers.users.push_back(id);
        if (tag == named_group) writers.groups.push_back(id);
    }
    return writers;
}

}  // namespace quendrel
