#include "switcher/fingerprint_record_coding.h"

#include <cstring>

#include "switcher/fnv1a.h"

namespace quendrel {
namespace {

using namespace std::string_view_literals;

// What the stream's hash is when a file's content begins and the file is the whole tree: the record
// of every file target has it, so it takes a mark instead of its 8 bytes.
std::uint64_t lone_file_start() {
    Fnv1a start;
    start.feed("F\0"sv);
    return start.value();
}

enum EntryMark : unsigned char { other_start = 0, lone_file = 1 };

void put_fixed(std::string& out, std::uint64_t number) {
    char bytes[8];
    std::memcpy(bytes, &number, sizeof bytes);
    out.append(bytes, sizeof bytes);
}

std::uint64_t read_fixed(const char*& at) {
    std::uint64_t number = 0;
    std::memcpy(&number, at, sizeof number);
    at += sizeof number;
    return number;
}

void put_entry(std::string& out, const RecordedEntry& entry, std::int64_t taken_ns) {
    const bool lone = entry.before == lone_file_start();
    out += static_cast<char>(lone ? lone_file : other_start);
    if (!lone) put_fixed(out, entry.before);
    put_coded_number(out, entry.stamp.device);
    put_coded_number(out, entry.stamp.inode);
    put_coded_number(out, entry.stamp.size);
    put_coded_difference(out, taken_ns, entry.stamp.changed_ns);
    put_coded_difference(out, entry.stamp.changed_ns, entry.stamp.modified_ns);
    put_fixed(out, entry.after);
}

}  // namespace

void put_coded_number(std::string& out, std::uint64_t number) {
    for (; number >= 0x80; number >>= 7) out += static_cast<char>(number | 0x80);
    out += static_cast<char>(number);
}

void put_coded_difference(std::string& out, std::int64_t from, std::int64_t to) {
    const std::uint64_t difference = static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from);
    // The sign goes to the lowest bit, so that a small difference either way is a small number.
    const auto sign = static_cast<std::uint64_t>(static_cast<std::int64_t>(difference) >> 63);
    put_coded_number(out, (difference << 1) ^ sign);
}

void put_coded_record(std::string& out, std::int64_t taken_ns, std::span<const RecordedEntry> entries) {
    put_coded_number(out, entries.size());
    for (const RecordedEntry& entry : entries) put_entry(out, entry, taken_ns);
}

RecordView coded_record(std::string_view coded, std::int64_t taken_ns) {
    const char* at = coded.data();
    const std::uint64_t count = read_coded_number(at);
    return {taken_ns, RecordedEntries::coded(at, count, taken_ns)};
}

RecordedEntry read_coded_entry(const char*& at, std::int64_t taken_ns) {
    RecordedEntry entry;
    const auto mark = static_cast<unsigned char>(*at++);
    entry.before = mark == lone_file ? lone_file_start() : read_fixed(at);
    entry.stamp.device = read_coded_number(at);
    entry.stamp.inode = read_coded_number(at);
    entry.stamp.size = read_coded_number(at);
    entry.stamp.changed_ns = read_coded_difference(at, taken_ns);
    entry.stamp.modified_ns = read_coded_difference(at, entry.stamp.changed_ns);
    entry.after = read_fixed(at);
    return entry;
}

}  // namespace quendrel
