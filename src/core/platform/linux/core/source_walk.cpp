/*
 * Walks a source as a depth-first stream of SourceEntry: first the entry itself; for a folder,
 * then its entries in sorted_entries order, with a folder_end marker after each folder's entries.
 * DirectSourceReader::walk looks the source up in its parent folder, which HeldParent keeps open
 * between calls, and hands that folder to an EntryWalk. walk_entry starts an EntryWalk from a
 * folder the caller already holds open. An EntryWalk opens a folder only on the next() call after
 * it has yielded that folder, so open_file always applies to the entry yielded last.
 */
#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/name_order.h"
#include "platform/source_reader.h"

namespace quendrel {
namespace {

using std::filesystem::path;
using Next = IoResult<std::optional<SourceEntry>>;

// Copies each listed name into an owned string for sorted_entries.
std::vector<std::string> as_strings(const FolderListing& listing) {
    std::vector<std::string> names;
    names.reserve(listing.size());
    for (const std::string_view name : listing) names.emplace_back(name);
    return names;
}

// Walks an entry of an open folder and, when it is a folder, everything in it, one open folder per level.
class EntryWalk final : public SourceWalk {
public:
    EntryWalk(FolderOps& ops, std::shared_ptr<const OpenFolder> keep, const OpenFolder& in, std::string name,
              std::optional<EntryInfo> info)
        : ops_(ops), keep_(std::move(keep)), in_(in), first_name_(std::move(name)), first_info_(info) {}

    // The first call yields the start entry. Later calls go one entry deeper or further, and an
    // empty optional ends the walk.
    Next next() override {
        if (!started_) {
            started_ = true;
            return first();
        }
        // The folder yielded last is opened and listed only now, so an error from opening or
        // listing it comes from this call.
        if (enter_) {
            enter_ = false;
            if (auto entered = enter(); !entered) return Next::failure(entered.error());
        }
        if (levels_.empty()) return std::optional<SourceEntry>{};
        Level& level = levels_.back();
        // For example, a folder holding a and b yields the folder, then a, then b, then this end
        // marker.
        if (level.next == level.entries.size()) {
            levels_.pop_back();
            SourceEntry end;
            end.folder_end = true;
            return std::optional(std::move(end));
        }
        const std::string& name = level.entries[level.next++].raw;
        // Info is read as each entry is reached, not when the folder was listed.
        auto info = ops_.entry_info(*level.folder, name);
        if (!info) return Next::failure(info.error());
        // An entry removed while the walk runs: the walk cannot be what was there.
        if (info.value().type == EntryType::Missing) return Next::failure(IoError{ENOENT});
        return entry(*level.folder, name, info.value());
    }

    // Opens the entry yielded last, by its name in the folder where it was found. EINVAL when
    // nothing has been yielded yet, or when the walk entered a folder and yielded only its end.
    IoResult<FileHandle> open_file() override {
        if (current_folder_ == nullptr) return IoResult<FileHandle>::failure(IoError{EINVAL});
        return ops_.open_file(*current_folder_, current_name_);
    }

private:
    // One open folder, its sorted entries, and the index of the next entry to yield.
    struct Level {
        FolderHandle folder;
        std::vector<NamedEntry> entries;
        std::size_t next = 0;
    };

    // walk() passes the info it already looked up, while walk_entry leaves it to be read here.
    Next first() {
        EntryInfo info;
        if (first_info_) {
            info = *first_info_;
        } else {
            auto looked = ops_.entry_info(in_, first_name_);
            if (!looked) return Next::failure(looked.error());
            info = looked.value();
        }
        if (info.type == EntryType::Missing) return Next::failure(IoError{ENOENT});
        return entry(in_, first_name_, info);
    }

    // Records where the entry lies, for open_file and enter. A link's text is read now, while its
    // folder is at hand.
    Next entry(const OpenFolder& folder, const std::string& name, const EntryInfo& info) {
        current_folder_ = &folder;
        current_name_ = name;
        SourceEntry found{info, name, {}, false};
        if (info.type == EntryType::Link) {
            auto text = ops_.read_link(folder, name);
            if (!text) return Next::failure(text.error());
            found.link_text = std::move(text.value());
        }
        enter_ = info.type == EntryType::Folder;
        return std::optional(std::move(found));
    }

    // Opens the folder by its name in its parent's handle, so the path is not looked up again.
    IoStatus enter() {
        auto opened = ops_.open_folder(*current_folder_, current_name_);
        if (!opened) return IoStatus::failure(opened.error());
        auto names = ops_.list_folder(*opened.value());
        if (!names) return IoStatus::failure(names.error());
        levels_.push_back({std::move(opened.value()), sorted_entries(as_strings(names.value())), 0});
        current_folder_ = nullptr;
        return {};
    }

    FolderOps& ops_;
    // Keeps the reader's parent folder alive even after a later walk replaces HeldParent, because
    // in_ refers to it. It is null for walk_entry, whose caller keeps `in` open.
    std::shared_ptr<const OpenFolder> keep_;
    const OpenFolder& in_;
    std::string first_name_;
    std::optional<EntryInfo> first_info_;
    bool started_ = false;
    bool enter_ = false;
    std::vector<Level> levels_;
    const OpenFolder* current_folder_ = nullptr;  // where the last entry is
    std::string current_name_;
};

}  // namespace

// The parent folder opened last and its path, reused while consecutive sources share a parent.
struct DirectSourceReader::HeldParent {
    std::string path;
    std::shared_ptr<const OpenFolder> folder;
};

DirectSourceReader::DirectSourceReader(FileOps& files) : files_(files), parent_(std::make_unique<HeldParent>()) {}

DirectSourceReader::~DirectSourceReader() = default;

IoResult<SourceWalkHandle> DirectSourceReader::walk(const path& source) {
    using Walked = IoResult<SourceWalkHandle>;
    // The source in its folder. Opening the folder follows the links on the way, as resolving them
    // would, so only a source that is itself a link, a relative path, or one whose name cannot be
    // taken apart (a trailing "/", "." or ".."), is resolved first. Each path is taken apart once: a
    // switch of many targets walks many sources.
    const auto look = [this](const path& folder, const std::string& name) -> IoResult<EntryInfo> {
        // Reset comes first, so a failed open leaves no folder behind and the next call opens
        // again.
        if (!parent_->folder || parent_->path != folder.native()) {
            parent_->folder.reset();
            auto opened = files_.open_folder(folder);
            if (!opened) return IoResult<EntryInfo>::failure(opened.error());
            parent_->folder = std::move(opened.value());
            parent_->path = folder.native();
        }
        return files_.entry_info(*parent_->folder, name);
    };
    const auto walk_of = [this](const std::string& name, const EntryInfo& info) -> Walked {
        if (info.type == EntryType::Missing) return Walked::failure(IoError{ENOENT});
        return SourceWalkHandle(std::make_unique<EntryWalk>(files_, parent_->folder, *parent_->folder, name, info));
    };
    const std::string name = source.filename().native();
    // For example, "/a/b/f" is looked up directly. "/a/b/" (empty name), "x/f" and "/a/.." go
    // through resolve_links.
    if (source.is_absolute() && !name.empty() && name != "." && name != "..") {
        auto info = look(source.parent_path(), name);
        if (!info) return Walked::failure(info.error());
        // A link is resolved, so the walk starts at its target.
        if (info.value().type != EntryType::Link) return walk_of(name, info.value());
    }
    auto resolved = files_.resolve_links(source);
    if (!resolved) return Walked::failure(resolved.error());
    const std::string resolved_name = resolved.value().filename().native();
    auto info = look(resolved.value().parent_path(), resolved_name);
    if (!info) return Walked::failure(info.error());
    return walk_of(resolved_name, info.value());
}

// No folder is kept here: `in` must stay open as long as the walk runs.
SourceWalkHandle walk_entry(FolderOps& ops, const OpenFolder& in, const std::string& name) {
    return std::make_unique<EntryWalk>(ops, nullptr, in, name, std::nullopt);
}

}  // namespace quendrel
