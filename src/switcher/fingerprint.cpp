#include "switcher/fingerprint.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_ops.h"
#include "switcher/chunk_pipe.h"
#include "model/utf8.h"

namespace quendrel {
namespace {

using namespace std::string_view_literals;

struct NamedEntry {
    std::string text;  // the name as valid UTF-8, the form that is hashed and sorted
    std::string raw;   // the name on disk
};

bool stream_file(const std::filesystem::path& path, ChunkPipe& stream) {
    stream.write("F\0"sv);
    return file_ops().read_blocks(path, [&](std::span<const unsigned char> bytes) { stream.write(bytes); }).ok();
}

bool stream_entry(const std::filesystem::path& path, EntryType type, ChunkPipe& stream);

bool stream_folder(const std::filesystem::path& path, ChunkPipe& stream) {
    auto names = file_ops().list_folder(path);
    if (!names) return false;
    std::vector<NamedEntry> entries;
    entries.reserve(names.value().size());
    for (auto& name : names.value()) entries.push_back({lossy_utf8(name), std::move(name)});
    std::sort(entries.begin(), entries.end(),
              [](const NamedEntry& a, const NamedEntry& b) { return a.text < b.text; });
    stream.write("D\0"sv);
    for (const auto& entry : entries) {
        stream.write(entry.text);
        stream.write("\0"sv);
        const auto child = path / entry.raw;
        auto info = file_ops().entry_info(child);
        if (!info || !stream_entry(child, info.value().type, stream)) return false;
    }
    stream.write("E\0"sv);
    return true;
}

bool stream_entry(const std::filesystem::path& path, EntryType type, ChunkPipe& stream) {
    switch (type) {
    case EntryType::File:
        return stream_file(path, stream);
    case EntryType::Folder:
        return stream_folder(path, stream);
    case EntryType::Link: {
        auto target = file_ops().read_link(path);
        if (!target) return false;
        stream.write("L\0"sv);
        stream.write(target.value());
        return true;
    }
    case EntryType::Fifo:
        stream.write("P\0"sv);
        return true;
    case EntryType::Socket:
        stream.write("S\0"sv);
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
    // One thread walks and reads while this one hashes what was read.
    ChunkPipe pipe;
    std::thread reader([&] { pipe.finish(stream_entry(resolved.value(), type, pipe)); });
    Fnv1a hash;
    ChunkPipe::Chunk chunk;
    while (pipe.next(chunk)) hash.feed(chunk);
    reader.join();
    if (!pipe.succeeded()) return std::nullopt;
    return hash.value();
}

}  // namespace quendrel
