#include "switcher/fingerprint.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "model/utf8.h"

namespace quendrel {
namespace {

using namespace std::string_view_literals;

struct NamedEntry {
    std::string text;  // the name as valid UTF-8, the form that is hashed and sorted
    std::string raw;   // the name on disk
};

bool hash_file(const std::filesystem::path& path, Fnv1a& hash) {
    hash.feed("F\0"sv);
    return file_ops().read_blocks(path, [&](std::span<const unsigned char> bytes) { hash.feed(bytes); }).ok();
}

bool hash_entry(const std::filesystem::path& path, EntryType type, Fnv1a& hash);

bool hash_folder(const std::filesystem::path& path, Fnv1a& hash) {
    auto names = file_ops().list_folder(path);
    if (!names) return false;
    std::vector<NamedEntry> entries;
    entries.reserve(names.value().size());
    for (auto& name : names.value()) entries.push_back({lossy_utf8(name), std::move(name)});
    std::sort(entries.begin(), entries.end(),
              [](const NamedEntry& a, const NamedEntry& b) { return a.text < b.text; });
    hash.feed("D\0"sv);
    for (const auto& entry : entries) {
        hash.feed(entry.text);
        hash.feed("\0"sv);
        const auto child = path / entry.raw;
        auto info = file_ops().entry_info(child);
        if (!info || !hash_entry(child, info.value().type, hash)) return false;
    }
    hash.feed("E\0"sv);
    return true;
}

bool hash_entry(const std::filesystem::path& path, EntryType type, Fnv1a& hash) {
    switch (type) {
    case EntryType::File:
        return hash_file(path, hash);
    case EntryType::Folder:
        return hash_folder(path, hash);
    case EntryType::Link: {
        auto target = file_ops().read_link(path);
        if (!target) return false;
        hash.feed("L\0"sv);
        hash.feed(target.value());
        return true;
    }
    case EntryType::Fifo:
        hash.feed("P\0"sv);
        return true;
    case EntryType::Socket:
        hash.feed("S\0"sv);
        return true;
    case EntryType::Missing:
    case EntryType::Device:
        break;
    }
    return false;
}

}  // namespace

std::optional<Fingerprint> content_hash(const std::filesystem::path& path) {
    auto info = file_ops().resolved_info(path);
    if (!info) return std::nullopt;
    const EntryType type = info.value().type;
    if (type != EntryType::File && type != EntryType::Folder) return std::nullopt;
    auto resolved = file_ops().resolve_links(path);
    if (!resolved) return std::nullopt;
    Fnv1a hash;
    if (!hash_entry(resolved.value(), type, hash)) return std::nullopt;
    return hash.value();
}

}  // namespace quendrel
