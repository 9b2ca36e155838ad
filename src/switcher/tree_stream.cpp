#include "switcher/tree_stream.h"

#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/utf8.h"

namespace quendrel {
namespace {

using namespace std::string_view_literals;

IoStatus failed(IoError error) { return IoStatus::failure(error); }

constexpr std::uint32_t special_bits = 07000;

class TreeStreamer {
public:
    TreeStreamer(FolderOps& ops, SourceWalk& walk, HashStream* hash, CopyOwnership ownership)
        : ops_(ops), walk_(walk), hash_(hash), ownership_(ownership) {}
    TreeStreamer(FolderOps& ops, SourceWalk& walk, RecordedStream& recorded, CopyOwnership ownership)
        : ops_(ops), walk_(walk), recorded_(&recorded), ownership_(ownership) {}

    IoStatus entry(const SourceEntry& source, const InFolder* to) {
        copy_left_.reset();
        auto done = content(source, to);
        if (!done || to == nullptr) return done;
        // A folder's entries were copied since: what is left is the last of them.
        const auto copy = source.info.type == EntryType::File ? std::exchange(copy_left_, std::nullopt) : std::nullopt;
        auto changed = take_owner(source.info, *to, copy);
        if (!changed) return IoStatus::failure(changed.error());
        if (recorded_ && source.info.type == EntryType::File)
            recorded_->copied(changed.value() || !copy ? stamp_of_copy(*to) : stamp_of(*copy));
        return {};
    }

private:
    IoStatus content(const SourceEntry& source, const InFolder* to) {
        switch (source.info.type) {
        case EntryType::File:
            return recorded_ ? recorded_file(source.info, to) : file(to);
        case EntryType::Folder:
            return folder(source.info.mode, to);
        case EntryType::Link:
            write("L\0"sv);
            write(source.link_text);
            return to ? ops_.make_link(source.link_text, *to->folder, to->name) : IoStatus{};
        case EntryType::Fifo:
            write("P\0"sv);
            return to ? ops_.make_fifo(*to->folder, to->name, source.info.mode) : IoStatus{};
        case EntryType::Socket:
            write("S\0"sv);
            return to ? ops_.make_socket_node(*to->folder, to->name, source.info.mode) : IoStatus{};
        case EntryType::Missing:
            return failed(IoError{ENOENT});
        case EntryType::Device:
            break;
        }
        return failed(IoError{ENOTSUP});
    }

    // The owner is set before the special bits: a setuid bit only ever sits on a file of the owner it
    // had. Where the owner cannot be given (no privilege), special bits are not given either. A file
    // copied with the owner and group wanted keeps them untouched. Answers whether it changed the copy.
    IoResult<bool> take_owner(const EntryInfo& source, const InFolder& to, const std::optional<EntryInfo>& copy) {
        if (ownership_.kind == CopyOwnership::Kind::Copier) return false;
        const bool own = ownership_.kind == CopyOwnership::Kind::Source;
        const std::uint32_t owner = own ? source.owner : ownership_.owner;
        const std::uint32_t group = own ? source.group : ownership_.group;
        const bool owned_already = copy && copy->owner == owner && copy->group == group;
        const bool given = owned_already || ops_.set_owner(*to.folder, to.name, owner, group).ok();
        if (own && given && (source.mode & special_bits) != 0 && source.type != EntryType::Link) {
            if (auto set = ops_.set_mode(*to.folder, to.name, source.mode); !set)
                return IoResult<bool>::failure(set.error());
            return true;
        }
        return !owned_already;
    }

    // Keeps the file's copy as the copy left it.
    IoStatus copied(IoResult<EntryInfo> copy) {
        if (!copy) return IoStatus::failure(copy.error());
        copy_left_ = copy.value();
        return {};
    }

    IoStatus file(const InFolder* to) {
        write("F\0"sv);
        if (!to && !hash_) return {};
        auto opened = walk_.open_file();
        if (!opened) return failed(opened.error());
        if (to) return copied(ops_.copy_file(*opened.value(), *to->folder, to->name, hash_, CopyLength::ToEnd));
        return ops_.read_blocks(*opened.value(), *hash_);
    }

    IoStatus recorded_file(const EntryInfo& info, const InFolder* to) {
        write("F\0"sv);
        const EntryStamp stamp = stamp_of(info);
        const bool vouched = recorded_->begin_file(stamp);
        if (!vouched || to != nullptr) {
            auto opened = walk_.open_file();
            if (!opened) return failed(opened.error());
            auto unread = vouched ? copied_unread(*opened.value(), stamp, *to) : IoResult<bool>(false);
            if (!unread) return failed(unread.error());
            if (!unread.value()) {
                ByteSink& bytes = recorded_->content();
                auto done = to ? copied(ops_.copy_file(*opened.value(), *to->folder, to->name, &bytes,
                                                       CopyLength::ToEnd))
                               : ops_.read_blocks(*opened.value(), bytes);
                if (!done) return done;
            }
        }
        recorded_->end_file();
        return {};
    }

    // A file whose content the record vouches for is copied by the kernel, unread. Answers whether it
    // still is the file vouched for once copied; if not, the copy is gone again, to be made reading.
    // The copy goes only as far as the file went when opened: a file that is as it was vouched for
    // after the copy, its size and times included, was that long throughout, so the copy is whole.
    IoResult<bool> copied_unread(const OpenFile& from, const EntryStamp& vouched, const InFolder& to) {
        if (auto done = copied(ops_.copy_file(from, *to.folder, to.name, nullptr, CopyLength::AsOpened)); !done)
            return IoResult<bool>::failure(done.error());
        auto after = ops_.file_info(from);
        if (after && stamp_of(after.value()) == vouched && copy_left_->size == vouched.size) return true;
        if (auto removed = ops_.remove_file(*to.folder, to.name); !removed)
            return IoResult<bool>::failure(removed.error());
        return false;
    }

    // The copy as the copier leaves it, looked at by name when more than the copy changed it; one that
    // cannot be looked at is recorded as missing, which no file ever matches.
    EntryStamp stamp_of_copy(const InFolder& copy) {
        auto info = ops_.entry_info(*copy.folder, copy.name);
        return info ? stamp_of(info.value()) : EntryStamp{};
    }

    IoStatus folder(std::uint32_t mode, const InFolder* to) {
        FolderHandle copy;
        if (to) {
            if (auto made = ops_.make_folder(*to->folder, to->name); !made) return made;
            auto copy_opened = ops_.open_folder(*to->folder, to->name);
            if (!copy_opened) return failed(copy_opened.error());
            copy = std::move(copy_opened.value());
        }
        write("D\0"sv);
        for (;;) {
            auto next = walk_.next();
            if (!next) return failed(next.error());
            // A walk that ends inside a folder has lost its way.
            if (!next.value()) return failed(IoError{EIO});
            const SourceEntry& child = *next.value();
            if (child.folder_end) break;
            write(lossy_utf8(child.name));
            write("\0"sv);
            const InFolder place{copy.get(), child.name};
            if (auto done = entry(child, copy ? &place : nullptr); !done) return done;
        }
        write("E\0"sv);
        // The folder's own permission bits last, so that a read-only folder can still be filled.
        return to ? ops_.set_mode(*to->folder, to->name, mode & permission_bits) : IoStatus{};
    }

    void write(std::string_view bytes) {
        if (hash_) hash_->write(bytes);
        if (recorded_) recorded_->write(bytes);
    }

    FolderOps& ops_;
    SourceWalk& walk_;
    HashStream* hash_ = nullptr;
    RecordedStream* recorded_ = nullptr;
    CopyOwnership ownership_;
    std::optional<EntryInfo> copy_left_;  // the file copied last, as the copy left it
};

}  // namespace

IoResult<SourceEntry> first_entry(SourceWalk& walk) {
    auto first = walk.next();
    if (!first) return IoResult<SourceEntry>::failure(first.error());
    if (!first.value() || first.value()->folder_end) return IoResult<SourceEntry>::failure(IoError{ENOENT});
    return std::move(*first.value());
}

IoStatus stream_entry(FolderOps& ops, SourceWalk& walk, const SourceEntry& first, const InFolder* destination,
                      HashStream* hash, CopyOwnership ownership) {
    return TreeStreamer(ops, walk, hash, ownership).entry(first, destination);
}

IoStatus stream_recorded(FolderOps& ops, SourceWalk& walk, const SourceEntry& first, RecordedStream& stream,
                         const InFolder* destination, CopyOwnership ownership) {
    return TreeStreamer(ops, walk, stream, ownership).entry(first, destination);
}

IoResult<std::optional<std::filesystem::path>> first_device(SourceWalk& walk, const std::filesystem::path& source) {
    using Found = IoResult<std::optional<std::filesystem::path>>;
    std::vector<std::string> names;  // the folders entered below the source
    for (;;) {
        auto next = walk.next();
        if (!next) return Found::failure(next.error());
        if (!next.value()) return std::optional<std::filesystem::path>{};
        const SourceEntry& entry = *next.value();
        if (entry.folder_end) {
            if (!names.empty()) names.pop_back();
            continue;
        }
        if (entry.info.type == EntryType::Device) {
            std::filesystem::path found = source;
            for (const std::string& name : names) found /= name;
            return std::optional(found / entry.name);
        }
        if (entry.info.type == EntryType::Folder) names.push_back(entry.name);
    }
}

}  // namespace quendrel
