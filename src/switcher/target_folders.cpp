/*
 * Keeps open handles to target folders, their ancestors and their managed subfolders, keyed by
 * absolute path text, so later renames, exchanges and lookups go through held handles rather than
 * by path. reach walks to each target through trust checks. A target that does not exist is marked
 * missing with its managed path, and its nearest existing ancestor is held instead. lock then
 * locks the held targets in identity order, walks again to targets missing before, and reaches
 * their managed folders. create makes a missing folder inside a held parent. hold keeps the held
 * and missing maps apart, and locate reads them to say why a path cannot be used.
 */
#include "switcher/target_folders.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "switcher/switch_error.h"
#include "switcher/trusted_walk.h"

namespace quendrel {
namespace {

using std::filesystem::path;
using Reached = Status<SwitchError>;

// Turns an I/O error on `p` into a SwitchError in the UI language.
Reached failed(UiLanguage language, const path& p, IoError error) {
    return Reached::failure(switch_error_for(language, p, error));
}

path managed_of(const path& folder) { return folder / managed_folder_name; }

}  // namespace

TargetFolders::TargetFolders(FolderOps& ops, unsigned user, UiLanguage language)
    : ops_(ops), language_(language), trust_(user, language) {}

// A key already held or marked missing returns at once, without another walk.
Reached TargetFolders::reach(PathText folder) {
    const std::string_view key = folder.view();
    if (held_.contains(key) || missing_.contains(key)) return {};
    targets_.emplace(key);
    return walk_to(path(key));
}

// An empty walk result means the folder is absent. For example, with /home/u existing and
// /home/u/conf absent, both /home/u/conf and its managed path go into missing_, and /home/u is
// held.
Reached TargetFolders::walk_to(const path& folder) {
    auto walked = walk_to_folder(ops_, language_, folder, &trust_);
    if (!walked) return Reached::failure(walked.error());
    if (!walked.value()) {
        missing_.insert(folder.native());
        missing_.insert(managed_of(folder).native());
        return reach_above(parent_of(folder));
    }
    hold(folder, std::move(*walked.value()));
    return {};
}

// Requires `folder` to be held, since its handle is dereferenced. ENOENT marks the managed path
// missing. ELOOP and ENOTDIR leave it neither held nor missing, so locate answers EXDEV for
// anything inside it.
Reached TargetFolders::reach_managed(const path& folder) {
    const path managed = managed_of(folder);
    auto opened = ops_.open_folder(*held(folder), std::string(managed_folder_name));
    if (opened) {
        hold(managed, std::move(opened.value()));
        return {};
    }
    const int code = opened.error().code;
    if (code == ENOENT) {
        missing_.insert(managed.native());
        return {};
    }
    // A link, or no folder at all: the checks refuse it by name before anything changes.
    if (code == ELOOP || code == ENOTDIR) return {};
    return failed(language_, managed, opened.error());
}

// Climbs from `folder` until it meets an ancestor already held or missing, or one that exists
// (which is held), marking each absent ancestor missing on the way. An empty path ends the climb.
Reached TargetFolders::reach_above(const path& folder) {
    for (path p = folder; !p.empty(); p = parent_of(p)) {
        if (held_.contains(p.native()) || missing_.contains(p.native())) return {};
        auto walked = walk_to_folder(ops_, language_, p, &trust_);
        if (!walked) return Reached::failure(walked.error());
        if (walked.value()) {
            hold(p, std::move(*walked.value()));
            return {};
        }
        missing_.insert(p.native());
    }
    return {};
}

// Erasing from missing_ first keeps a path in at most one of the two maps.
void TargetFolders::hold(const path& folder, FolderHandle handle) {
    missing_.erase(folder.native());
    held_[folder.native()] = std::move(handle);
}

const OpenFolder* TargetFolders::held(PathText folder) const {
    const auto found = held_.find(folder.view());
    return found == held_.end() ? nullptr : found->second.get();
}

// Answers EINVAL for a path with no last name or not starting with "/", ENOENT when the parent is
// known missing, and EXDEV when the parent is neither held nor known missing.
IoResult<InFolder> TargetFolders::locate(PathText p) const {
    // Every folder held was reached from "/"; a relative path would name one only by chance.
    const PathSplit split = split_last_name(p.view());
    if (split.name.empty() || !p.view().starts_with('/')) return IoResult<InFolder>::failure(IoError{EINVAL});
    if (const OpenFolder* found = held(split.folder)) return InFolder{found, std::string(split.name)};
    return IoResult<InFolder>::failure(IoError{missing_.contains(split.folder) ? ENOENT : EXDEV});
}

IoStatus TargetFolders::rename(PathText from, PathText to) const {
    auto source = locate(from);
    if (!source) return IoStatus::failure(source.error());
    auto destination = locate(to);
    if (!destination) return IoStatus::failure(destination.error());
    return ops_.rename(*source.value().folder, source.value().name, *destination.value().folder,
                               destination.value().name);
}

IoStatus TargetFolders::exchange(PathText a, PathText b) const {
    auto first = locate(a);
    if (!first) return IoStatus::failure(first.error());
    auto second = locate(b);
    if (!second) return IoStatus::failure(second.error());
    return ops_.exchange(*first.value().folder, first.value().name, *second.value().folder, second.value().name);
}

// A parent known to be missing yields a default EntryInfo rather than an error; every other locate
// error is passed on.
IoResult<EntryInfo> TargetFolders::entry_info(PathText p) const {
    auto where = locate(p);
    if (!where) {
        if (where.error().code == ENOENT) return EntryInfo{};
        return IoResult<EntryInfo>::failure(where.error());
    }
    return ops_.entry_info(*where.value().folder, where.value().name);
}

// Climbs while each path is missing, inserting at the front so the list runs top down. For
// example, with /a held and /a/b and /a/b/c missing, /a/b/c gives [/a/b, /a/b/c]. A folder that is
// not missing gives an empty list.
std::vector<path> TargetFolders::missing_down_to(PathText folder) const {
    std::vector<path> missing;
    for (std::string_view p = folder.view(); !p.empty() && missing_.contains(p); p = split_last_name(p).folder)
        missing.insert(missing.begin(), path(p));
    return missing;
}

// Returns the nearest held folder at or above `folder`, or null when none is held.
const OpenFolder* TargetFolders::existing_above(PathText folder) const {
    for (std::string_view p = folder.view(); !p.empty(); p = split_last_name(p).folder) {
        if (const OpenFolder* found = held(p)) return found;
    }
    return nullptr;
}

// The parent must be held for locate to succeed. A folder that is one of the targets is locked as
// soon as it is made, without waiting, and its lock joins the others in locks_.
Reached TargetFolders::create(const path& folder) {
    auto where = locate(folder);
    if (!where) return failed(language_, folder, where.error());
    const InFolder& in = where.value();
    if (auto made = ops_.make_folder(*in.folder, in.name); !made)
        return failed(language_, folder, made.error());
    auto opened = ops_.open_folder(*in.folder, in.name);
    if (!opened) return failed(language_, folder, opened.error());
    if (targets_.contains(folder.native())) {
        if (auto locked = lock_one(*opened.value(), std::chrono::milliseconds(0)); !locked) return locked;
    }
    hold(folder, std::move(opened.value()));
    return {};
}

Reached TargetFolders::lock(std::chrono::milliseconds wait) {
    if (auto locked = lock_held(wait); !locked) return locked;
    // What the switch that held the locks left is seen now: a folder it made, a managed folder it made
    // or removed.
    for (const std::string& key : targets_) {
        if (missing_.contains(key)) {
            if (auto reached = walk_to(key); !reached) return reached;
            // A target made by another switch is locked without waiting: the wait was already
            // spent in lock_held.
            if (const OpenFolder* made = held(key); made != nullptr) {
                if (auto locked = lock_one(*made, std::chrono::milliseconds(0)); !locked) return locked;
            }
        }
        // The managed folder is looked at only after the target's lock is taken, so what is held
        // is what exists under the lock.
        if (held(key) != nullptr) {
            if (auto managed = reach_managed(key); !managed) return managed;
        }
    }
    return {};
}

// An empty lock result means another holder has the folder, reported as busy. Locks taken are kept
// in locks_ for this object's lifetime.
Reached TargetFolders::lock_one(const OpenFolder& folder, std::chrono::milliseconds wait) {
    auto locked = lock_folder(folder, wait);
    if (!locked) return failed(language_, folder.path(), locked.error());
    if (!locked.value()) return Reached::failure(SwitchError{switch_busy_text(language_), false});
    locks_.push_back(std::move(*locked.value()));
    return {};
}

// Locking in identity order means runs that share folders take them in the same order. One
// deadline bounds the whole wait: with 500 ms and a first lock that takes 300 ms, the next gets
// about 200 ms, never less than zero.
Reached TargetFolders::lock_held(std::chrono::milliseconds wait) {
    std::vector<std::pair<Identity, const OpenFolder*>> folders;
    for (const std::string& key : targets_) {
        const OpenFolder* folder = held(key);
        if (folder == nullptr) continue;
        auto info = ops_.folder_info(*folder);
        if (!info) return failed(language_, key, info.error());
        folders.emplace_back(identity(info.value()), folder);
    }
    std::ranges::sort(folders, {}, &std::pair<Identity, const OpenFolder*>::first);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::optional<Identity> last;
    for (const auto& [id, folder] : folders) {
        // One folder under two spellings is locked once: a second lock would wait for the first.
        if (last == id) continue;
        last = id;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (auto locked = lock_one(*folder, std::max(left, std::chrono::milliseconds(0))); !locked) return locked;
    }
    return {};
}

}  // namespace quendrel
