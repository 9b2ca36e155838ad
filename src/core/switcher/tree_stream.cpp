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
    TreeStreamer(FolderOps& ops, SourceWalk& walk, HashStream* hash, CopyOwnership ownership, EntryIdentity* made)
        : ops_(ops), walk_(walk), hash_(hash), ownership_(ownership), made_(made) {}
    TreeStreamer(FolderOps& ops, SourceWalk& walk, RecordedStream& recorded, CopyOwnership ownership,
                 EntryIdentity* made)
        : ops_(ops), walk_(walk), recorded_(&recorded), ownership_(ownership), made_(made) {}

    IoStatus entry(const SourceEntry& source, const InFolder* to) {
        const bool top = std::exchange(top_, false);
        copy_left_.reset();
        auto done = content(source, to, top);
        if (!done || to == nullptr) return done;
        if (source.info.type == EntryType::File) {
            keep_made(top, *copy_left_);
            if (recorded_) recorded_->copied(stamp_of(*copy_left_));
        }
        return {};
    }

private:
    IoStatus content(const SourceEntry& source, const InFolder* to, bool top) {
        const GivenOwner owner = owner_of_copy(source.info);
        switch (source.info.type) {
        case EntryType::File:
            return recorded_ ? recorded_file(source.info, to) : file(source.info, to);
        case EntryType::Folder:
            return folder(source.info, to, top);
        case EntryType::Link:
            write("L\0"sv);
            write(source.link_text);
            return to ? kept(ops_.make_link(source.link_text, *to->folder, to->name, owner), top) : IoStatus{};
        case EntryType::Fifo:
            write("P\0"sv);
            return to ? kept(ops_.make_fifo(*to->folder, to->name, source.info.mode, owner), top) : IoStatus{};
        case EntryType::Socket:
            write("S\0"sv);
            return to ? kept(ops_.make_socket_node(*to->folder, to->name, source.info.mode, owner), top) : IoStatus{};
        case EntryType::Missing:
            return failed(IoError{ENOENT});
        case EntryType::Device:
            break;
        }
        return failed(IoError{ENOTSUP});
    }

    // Whom the copy of `source` goes to: the owner of the entry it copies, special bits and all (an
    // original coming back), the owner given, or whoever copies. The copy gets it as it is made.
    GivenOwner owner_of_copy(const EntryInfo& source) const {
        switch (ownership_.kind) {
        case CopyOwnership::Kind::Copier:
            break;
        case CopyOwnership::Kind::Source:
            return NewOwner{source.owner, source.group, true};
        case CopyOwnership::Kind::Given:
            return NewOwner{ownership_.owner, ownership_.group, false};
        }
        return std::nullopt;
    }

    // The copy's own entry, as it was made: what tells it from whatever is put at its name later.
    void keep_made(bool top, const EntryInfo& made) {
        if (top && made_ != nullptr) *made_ = identity_of(made);
    }

    IoStatus kept(const IoResult<EntryInfo>& made, bool top) {
        if (!made) return IoStatus::failure(made.error());
        keep_made(top, made.value());
        return {};
    }

    // Keeps the file's copy as the copy left it.
    IoStatus copied(IoResult<EntryInfo> copy) {
        if (!copy) return IoStatus::failure(copy.error());
        copy_left_ = copy.value();
        return {};
    }

    IoStatus file(const EntryInfo& source, const InFolder* to) {
        write("F\0"sv);
        if (!to && !hash_) return {};
        auto opened = walk_.open_file();
        if (!opened) return failed(opened.error());
        if (to) return copied(ops_.copy_file(*opened.value(), *to->folder, to->name, hash_, CopyLength::ToEnd,
                                             owner_of_copy(source)));
        return ops_.read_blocks(*opened.value(), *hash_);
    }

    IoStatus recorded_file(const EntryInfo& info, const InFolder* to) {
        write("F\0"sv);
        const EntryStamp stamp = stamp_of(info);
        const bool vouched = recorded_->begin_file(stamp);
        if (!vouched || to != nullptr) {
            auto opened = walk_.open_file();
            if (!opened) return failed(opened.error());
            const GivenOwner owner = owner_of_copy(info);
            auto unread = vouched ? copied_unread(*opened.value(), stamp, *to, owner) : IoResult<bool>(false);
            if (!unread) return failed(unread.error());
            if (!unread.value()) {
                ByteSink& bytes = recorded_->content();
                auto done = to ? copied(ops_.copy_file(*opened.value(), *to->folder, to->name, &bytes,
                                                       CopyLength::ToEnd, owner))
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
    IoResult<bool> copied_unread(const OpenFile& from, const EntryStamp& vouched, const InFolder& to,
                                 const GivenOwner& owner) {
        if (auto done = copied(ops_.copy_file(from, *to.folder, to.name, nullptr, CopyLength::AsOpened, owner)); !done)
            return IoResult<bool>::failure(done.error());
        auto after = ops_.file_info(from);
        if (after && stamp_of(after.value()) == vouched && copy_left_->size == vouched.size) return true;
        if (auto removed = ops_.remove_file(*to.folder, to.name); !removed)
            return IoResult<bool>::failure(removed.error());
        return false;
    }

    IoStatus folder(const EntryInfo& source, const InFolder* to, bool top) {
        FolderHandle copy;
        if (to) {
            auto made = ops_.make_folder(*to->folder, to->name);
            if (!made) return failed(made.error());
            copy = std::move(made.value());
            if (top && made_ != nullptr) {
                auto info = ops_.folder_info(*copy);
                if (!info) return failed(info.error());
                keep_made(top, info.value());
            }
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
        return copy ? finish_folder(*copy, source) : IoStatus{};
    }

    // The folder's own permission bits last, so that a read-only folder can still be filled; then its
    // owner, and only once it has that owner its special bits. All through the folder made, held since.
    IoStatus finish_folder(const OpenFolder& copy, const EntryInfo& source) {
        if (auto set = ops_.set_folder_mode(copy, source.mode & permission_bits); !set) return set;
        const GivenOwner owner = owner_of_copy(source);
        if (!owner || !ops_.set_folder_owner(copy, owner->owner, owner->group)) return {};
        if (owner->special_bits && (source.mode & special_bits) != 0) return ops_.set_folder_mode(copy, source.mode);
        return {};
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
    EntryIdentity* made_ = nullptr;       // where the identity of the copy's own entry goes
    bool top_ = true;                     // the next entry is the walk's first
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
                      HashStream* hash, CopyOwnership ownership, EntryIdentity* made) {
    return TreeStreamer(ops, walk, hash, ownership, made).entry(first, destination);
}

IoStatus stream_recorded(FolderOps& ops, SourceWalk& walk, const SourceEntry& first, RecordedStream& stream,
                         const InFolder* destination, CopyOwnership ownership, EntryIdentity* made) {
    return TreeStreamer(ops, walk, stream, ownership, made).entry(first, destination);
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
