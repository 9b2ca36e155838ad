#include "switcher/tree_stream.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <tuple>
#include <vector>

#include "base/utf8.h"
#include "paths/path_parts.h"

namespace quendrel {
namespace {

using namespace std::string_view_literals;
using std::filesystem::path;

// Where a copied entry goes: a name in an open folder.
struct Place {
    const OpenFolder& folder;
    const std::string& name;
};

IoStatus failed(IoError error) { return IoStatus::failure(error); }

constexpr std::uint32_t special_bits = 07000;

class TreeStreamer {
public:
    TreeStreamer(HashStream* hash, CopyOwnership ownership) : hash_(hash), ownership_(ownership) {}

    IoStatus entry(const OpenFolder& from, const std::string& name, const EntryInfo& info, const Place* to) {
        auto done = content(from, name, info, to);
        if (!done || to == nullptr) return done;
        return take_owner(info, *to);
    }

private:
    IoStatus content(const OpenFolder& from, const std::string& name, const EntryInfo& info, const Place* to) {
        switch (info.type) {
        case EntryType::File:
            return file(from, name, to);
        case EntryType::Folder:
            return folder(from, name, info.mode, to);
        case EntryType::Link:
            return link(from, name, to);
        case EntryType::Fifo:
            write("P\0"sv);
            return to ? file_ops().make_fifo(to->folder, to->name, info.mode) : IoStatus{};
        case EntryType::Socket:
            write("S\0"sv);
            return to ? file_ops().make_socket_node(to->folder, to->name, info.mode) : IoStatus{};
        case EntryType::Missing:
            return failed(IoError{ENOENT});
        case EntryType::Device:
            break;
        }
        return failed(IoError{ENOTSUP});
    }

    // The owner is set before the special bits: a setuid bit only ever sits on a file of the owner it
    // had. Where the owner cannot be given (no privilege), special bits are not given either.
    IoStatus take_owner(const EntryInfo& source, const Place& to) {
        if (ownership_.kind == CopyOwnership::Kind::Copier) return {};
        const bool own = ownership_.kind == CopyOwnership::Kind::Source;
        const bool given = file_ops()
                               .set_owner(to.folder, to.name, own ? source.owner : ownership_.owner,
                                          own ? source.group : ownership_.group)
                               .ok();
        if (own && given && (source.mode & special_bits) != 0 && source.type != EntryType::Link)
            return file_ops().set_mode(to.folder, to.name, source.mode);
        return {};
    }

    IoStatus file(const OpenFolder& from, const std::string& name, const Place* to) {
        write("F\0"sv);
        if (to) return file_ops().copy_file(from, name, to->folder, to->name, hash_);
        return hash_ ? file_ops().read_blocks(from, name, *hash_) : IoStatus{};
    }

    IoStatus link(const OpenFolder& from, const std::string& name, const Place* to) {
        auto target = file_ops().read_link(from, name);
        if (!target) return failed(target.error());
        write("L\0"sv);
        write(target.value());
        return to ? file_ops().make_link(target.value(), to->folder, to->name) : IoStatus{};
    }

    IoStatus folder(const OpenFolder& from, const std::string& name, std::uint32_t mode, const Place* to) {
        auto opened = file_ops().open_folder(from, name);
        if (!opened) return failed(opened.error());
        const OpenFolder& source = *opened.value();
        auto names = file_ops().list_folder(source);
        if (!names) return failed(names.error());
        FolderHandle copy;
        if (to) {
            if (auto made = file_ops().make_folder(to->folder, to->name); !made) return made;
            auto copy_opened = file_ops().open_folder(to->folder, to->name);
            if (!copy_opened) return failed(copy_opened.error());
            copy = std::move(copy_opened.value());
        }
        const auto entries = sorted_entries(std::move(names.value()));
        write("D\0"sv);
        for (const auto& named : entries) {
            write(named.text);
            write("\0"sv);
            auto info = file_ops().entry_info(source, named.raw);
            if (!info) return failed(info.error());
            const Place child{copy ? *copy : source, named.raw};
            if (auto done = entry(source, named.raw, info.value(), copy ? &child : nullptr); !done) return done;
        }
        write("E\0"sv);
        // The folder's own permission bits last, so that a read-only folder can still be filled.
        return to ? file_ops().set_mode(to->folder, to->name, mode & permission_bits) : IoStatus{};
    }

    void write(std::string_view bytes) {
        if (hash_) hash_->write(bytes);
    }

    HashStream* hash_;
    CopyOwnership ownership_;
};

}  // namespace

std::vector<NamedEntry> sorted_entries(std::vector<std::string> names) {
    std::vector<NamedEntry> entries;
    entries.reserve(names.size());
    for (auto& name : names) entries.push_back({lossy_utf8(name), std::move(name)});
    // Names that differ only in bytes that are not UTF-8 can share their text: the bytes on disk then
    // decide, so that the order never depends on the order in which the folder lists them.
    std::sort(entries.begin(), entries.end(), [](const NamedEntry& a, const NamedEntry& b) {
        return std::tie(a.text, a.raw) < std::tie(b.text, b.raw);
    });
    return entries;
}

IoResult<const OpenFolder*> HeldFolder::open(const path& folder) {
    if (!handle_ || path_.native() != folder.native()) {
        handle_.reset();
        auto opened = file_ops().open_folder(folder);
        if (!opened) return IoResult<const OpenFolder*>::failure(opened.error());
        handle_ = std::move(opened.value());
        path_ = folder;
    }
    return handle_.get();
}

IoResult<InFolder> locate(HeldFolder& held, const path& p) {
    path name = name_of(p);
    if (name.empty()) return IoResult<InFolder>::failure(IoError{EINVAL});
    auto folder = held.open(parent_of(p));
    if (!folder) return IoResult<InFolder>::failure(folder.error());
    return InFolder{folder.value(), std::move(name).native()};
}

IoResult<LookedAt> look_at(HeldFolder& held, const path& p) {
    auto where = locate(held, p);
    if (!where) return IoResult<LookedAt>::failure(where.error());
    auto info = file_ops().entry_info(*where.value().folder, where.value().name);
    if (!info) return IoResult<LookedAt>::failure(info.error());
    return LookedAt{where.value().folder, std::move(where.value().name), info.value()};
}

IoStatus stream_looked_at(const LookedAt& source, const path* destination, HashStream* hash, CopyOwnership ownership,
                          HeldFolder& copies) {
    TreeStreamer streamer(hash, ownership);
    if (destination == nullptr) return streamer.entry(*source.folder, source.name, source.info, nullptr);
    auto to = locate(copies, *destination);
    if (!to) return failed(to.error());
    const Place place{*to.value().folder, to.value().name};
    return streamer.entry(*source.folder, source.name, source.info, &place);
}

IoStatus stream_entry(const path& source, const path* destination, HashStream* hash, CopyOwnership ownership,
                      HeldFolders* held) {
    HeldFolders for_this_call;
    HeldFolders& folders = held ? *held : for_this_call;
    auto from = look_at(folders.sources, source);
    if (!from) return failed(from.error());
    return stream_looked_at(from.value(), destination, hash, ownership, folders.copies);
}

}  // namespace quendrel
