#include "switcher/tree_stream.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <tuple>
#include <vector>

#include "base/utf8.h"
#include "switcher/file_tree.h"

namespace quendrel {
namespace {

using namespace std::string_view_literals;
using std::filesystem::path;

struct NamedEntry {
    std::string text;  // the name as valid UTF-8, the form that is hashed and sorted
    std::string raw;   // the name on disk
};

IoStatus failed(IoError error) { return IoStatus::failure(error); }

class TreeStreamer {
public:
    explicit TreeStreamer(ChunkPipe* stream) : stream_(stream) {}

    IoStatus entry(const path& source, const EntryInfo& info, const path* destination) {
        switch (info.type) {
        case EntryType::File:
            return file(source, destination);
        case EntryType::Folder:
            return folder(source, info.mode, destination);
        case EntryType::Link:
            return link(source, destination);
        case EntryType::Fifo:
            write("P\0"sv);
            return destination ? file_ops().make_fifo(*destination, info.mode) : IoStatus{};
        case EntryType::Socket:
            write("S\0"sv);
            return destination ? file_ops().make_socket_node(*destination, info.mode) : IoStatus{};
        case EntryType::Missing:
            return failed(IoError{ENOENT});
        case EntryType::Device:
            break;
        }
        return failed(IoError{ENOTSUP});
    }

private:
    IoStatus file(const path& source, const path* destination) {
        write("F\0"sv);
        BlockObserver feed;
        if (stream_) feed = [this](std::span<const unsigned char> bytes) { stream_->write(bytes); };
        return destination ? file_ops().copy_file(source, *destination, feed) : file_ops().read_blocks(source, feed);
    }

    IoStatus link(const path& source, const path* destination) {
        auto target = file_ops().read_link(source);
        if (!target) return failed(target.error());
        write("L\0"sv);
        write(target.value());
        return destination ? file_ops().make_link(target.value(), *destination) : IoStatus{};
    }

    IoStatus folder(const path& source, std::uint32_t mode, const path* destination) {
        auto names = file_ops().list_folder(source);
        if (!names) return failed(names.error());
        if (destination) {
            if (auto made = make_folders(*destination); !made) return failed(made.error());
        }
        std::vector<NamedEntry> entries;
        entries.reserve(names.value().size());
        for (auto& name : names.value()) entries.push_back({lossy_utf8(name), std::move(name)});
        // Names that differ only in bytes that are not UTF-8 can share their text: the bytes on disk
        // then decide, so that the order never depends on the order in which the folder lists them.
        std::sort(entries.begin(), entries.end(), [](const NamedEntry& a, const NamedEntry& b) {
            return std::tie(a.text, a.raw) < std::tie(b.text, b.raw);
        });
        write("D\0"sv);
        for (const auto& named : entries) {
            write(named.text);
            write("\0"sv);
            const path child = source / named.raw;
            auto info = file_ops().entry_info(child);
            if (!info) return failed(info.error());
            const path copied_child = destination ? *destination / named.raw : path();
            if (auto done = entry(child, info.value(), destination ? &copied_child : nullptr); !done) return done;
        }
        write("E\0"sv);
        // The folder's own permission bits last, so that a read-only folder can still be filled.
        return destination ? file_ops().set_mode(*destination, mode) : IoStatus{};
    }

    template <class Bytes>
    void write(const Bytes& bytes) {
        if (stream_) stream_->write(bytes);
    }

    ChunkPipe* stream_;
};

}  // namespace

IoStatus stream_entry(const path& source, const EntryInfo& info, const path* destination, ChunkPipe* stream) {
    return TreeStreamer(stream).entry(source, info, destination);
}

}  // namespace quendrel
