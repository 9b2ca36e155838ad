/*
 * Keeps the folders of a switch open after one trusted walk each, and carries out every later
 * rename, exchange, lookup, creation and removal relative to those open handles. Three sets keyed
 * by path text hold the state: held_ maps a folder to its open handle, missing_ records folders
 * found absent, and targets_ marks the folders that hold targets. reach() fills these sets first.
 * lock() then takes a lock file in each target's managed folder, in identity order, and walks
 * again whatever may have changed. unlock(), or the destructor, releases the locks and removes
 * managed folders left empty. Paths are matched as written, so two spellings of one folder are two
 * keys.
 */
#include "switcher/target_folders.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "base/text_format.h"
#include "base/time_left.h"
#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "switcher/switch_error.h"
#include "switcher/trusted_walk.h"

namespace quendrel {
namespace {

using std::filesystem::path;
using Reached = Status<SwitchError>;

// Wraps the IoError into a SwitchError that names `p`, worded in `language`.
Reached failed(UiLanguage language, const path& p, IoError error) {
    return Reached::failure(switch_error_for(language, p, error));
}

// For example, "/x" gives "/x" joined with managed_folder_name; the result is not checked for
// existence here.
path managed_of(const path& folder) { return folder / managed_folder_name; }

// How often a managed folder is looked for anew when it went while its lock was waited for: only the
// switches that lock it remove it.
constexpr int lock_attempts = 100;

}  // namespace

TargetFolders::TargetFolders(FileOps& files, unsigned user, UiLanguage language)
    : ops_(files), lock_owner_(files.created_entry_owner()), language_(language), trust_(files, user, language) {}

// The folder is removed only after its lock file has been removed, because a managed folder still
// holding that file is never empty. Failures to remove the folder are ignored, and every lock is
// cleared at the end either way.
void TargetFolders::unlock() {
    for (HeldLock& held_lock : locks_) {
        const OpenFolder* managed = held(held_lock.managed_folder);
        // A lock whose managed folder is not held, or whose lock file could not be removed, leaves
        // its folder in place.
        if (managed == nullptr || !held_lock.lock.remove_file(*managed, std::string(managed_lock_file_name))) continue;
        // A managed folder with nothing else in it holds no helper of any target: it goes too, whoever
        // left it so (a switch undone, or cut short before it could lock the folder it made).
        if (const OpenFolder* folder = held(parent_of(held_lock.managed_folder)))
            best_effort(ops_.remove_empty_folder(*folder, std::string(managed_folder_name)));
    }
    locks_.clear();
}

// Only forgets the locks; no lock file and no folder is removed.
void TargetFolders::leave_locks() { locks_.clear(); }

// A folder already held or already known to be missing returns at once, so each one is walked
// once. A new folder is recorded as a target before the walk, so lock() still revisits it if the
// walk finds it missing.
Reached TargetFolders::reach(PathText folder) {
    const std::string_view key = folder.view();
    if (held_.contains(key) || missing_.contains(key)) return {};
    targets_.emplace(key);
    return walk_to(path(key));
}

// When the walk finds nothing, the folder and its managed folder are both marked missing. The
// search then climbs to the nearest folder that exists, so create() can later build downward from
// a held parent.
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

// The target folder must already be held, because held(folder) is dereferenced without a check.
Reached TargetFolders::reach_managed(const path& folder) {
    const path managed = managed_of(folder);
    // Locked and held already.
    if (held(managed.native()) != nullptr) return {};
    auto opened = ops_.open_folder(*held(folder), std::string(managed_folder_name));
    if (opened) {
        hold(managed, std::move(opened.value()));
        return {};
    }
    const int code = opened.error().code;
    // Marking the folder missing makes locate() answer ENOENT for entries inside it, instead of
    // EXDEV.
    if (code == ENOENT) {
        missing_.insert(managed.native());
        return {};
    }
    // A link, or no folder at all: the checks refuse it by name before anything changes.
    if (code == ELOOP || code == ENOTDIR) return {};
    return failed(language_, managed, opened.error());
}

// Climbs until it meets a folder already known, one that exists (which is then held), or an empty
// path. Example: if /a/b/c and /a/b are absent and /a exists, walk_to has marked /a/b/c, this loop
// marks /a/b, and then it holds /a.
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

// Erasing from missing_ first means a folder is never in both sets. A second hold of the same path
// replaces the earlier handle.
void TargetFolders::hold(const path& folder, FolderHandle handle) {
    missing_.erase(folder.native());
    held_[folder.native()] = std::move(handle);
}

// The pointer is owned by held_ and stays valid only while that entry is neither replaced nor
// removed.
const OpenFolder* TargetFolders::held(PathText folder) const {
    const auto found = held_.find(folder.view());
    return found == held_.end() ? nullptr : found->second.get();
}

// Example: for "/a/b/f" with "/a/b" held, the result is that handle and the name "f". If "/a/b" is
// only in missing_, the result is ENOENT; if it is in neither set, EXDEV.
IoResult<InFolder> TargetFolders::locate(PathText p) const {
    // Every folder held was reached from "/"; a relative path would name one only by chance.
    const PathSplit split = split_last_name(p.view());
    if (split.name.empty() || !p.view().starts_with('/')) return IoResult<InFolder>::failure(IoError{EINVAL});
    if (const OpenFolder* found = held(split.folder)) return InFolder{found, std::string(split.name)};
    return IoResult<InFolder>::failure(IoError{missing_.contains(split.folder) ? ENOENT : EXDEV});
}

// Both ends are located before anything moves, so a destination that cannot be located leaves the
// source untouched.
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

// A folder known to be missing gives a default EntryInfo instead of an error; other locate
// failures pass through.
IoResult<EntryInfo> TargetFolders::entry_info(PathText p) const {
    auto where = locate(p);
    if (!where) {
        if (where.error().code == ENOENT) return EntryInfo{};
        return IoResult<EntryInfo>::failure(where.error());
    }
    return ops_.entry_info(*where.value().folder, where.value().name);
}

// Climbs while each folder is in missing_, inserting at the front so the outermost comes first.
// Example: with /a/b and /a/b/c missing and /a held, the result is [/a/b, /a/b/c].
std::vector<path> TargetFolders::missing_down_to(PathText folder) const {
    std::vector<path> missing;
    for (std::string_view p = folder.view(); !p.empty() && missing_.contains(p); p = split_last_name(p).folder)
        missing.insert(missing.begin(), path(p));
    return missing;
}

// Checks the folder itself first, then each parent in turn, returning the first one held.
const OpenFolder* TargetFolders::existing_above(PathText folder) const {
    for (std::string_view p = folder.view(); !p.empty(); p = split_last_name(p).folder) {
        if (const OpenFolder* found = held(p)) return found;
    }
    return nullptr;
}

// The parent must be held, because locate() refuses anything else.
Reached TargetFolders::create(const path& folder) {
    auto where = locate(folder);
    if (!where) return failed(language_, folder, where.error());
    const InFolder& in = where.value();
    const bool managed = is_targets_managed_folder(folder);
    auto made = ops_.make_folder(*in.folder, in.name);
    // EEXIST is treated specially only for a target's managed folder; for any other folder it is
    // an ordinary failure.
    if (!made && managed && made.error().code == EEXIST) return made_meanwhile(folder, in);
    if (!made) return failed(language_, folder, made.error());
    if (managed) {
        // The wait is zero because no one else should be holding a folder made this instant. A
        // lock not granted at once becomes "busy" in keep_lock.
        auto locked = take_lock(*made.value(), std::chrono::milliseconds(0));
        // Another switch locked the folder just made, and removed it with its lock file when it let go.
        if (!locked && locked.error().code == ENOENT) return Reached::failure(SwitchError{switch_busy_text(language_), false});
        // The lock is recorded under the new folder's path before that folder is held, which is
        // the pairing unlock() needs.
        if (auto kept = keep_lock(folder, std::move(locked)); !kept) return kept;
    }
    hold(folder, std::move(made.value()));
    return {};
}

// A managed folder made by someone else since the checks looked: another switch's, which may have ended
// since (a run for another user in a folder they share), or one another user put there, which this
// switch must not use. Either way its plan no longer fits what is there.
Reached TargetFolders::made_meanwhile(const path& folder, const InFolder& in) {
    // An entry owned by neither the switch's user nor root (0) is refused as another user's.
    // Otherwise, including when the entry cannot be read, the other-switch message is returned.
    auto found = ops_.entry_info(*in.folder, in.name);
    if (found && found.value().owner != trust_.user() && found.value().owner != 0)
        return Reached::failure(SwitchError{
refused_folder_text(language_, folder.native(), another_users_text(language_)), false});
    return Reached::failure(SwitchError{
        fill(bilingual(language_,
                       "Ein anderer Wechsel hat {} angelegt, während dieser vorbereitet wurde; nichts wurde "
                       "verändert. Bitte starte den Wechsel erneut.",
                       "Another switch created {} while this one was being prepared; nothing was changed. Please "
                       "start the switch again."),
             {folder.native()}),
        false});
}

// A folder owned by neither the user nor root is reported as ENOTEMPTY without any removal being
// attempted.
IoStatus TargetFolders::remove_empty_folder(PathText folder) const {
    auto where = locate(folder);
    if (!where) return IoStatus::failure(where.error());
    const InFolder& in = where.value();
    auto found = ops_.entry_info(*in.folder, in.name);
    if (!found) return IoStatus::failure(found.error());
    if (found.value().type == EntryType::Folder && found.value().owner != trust_.user() && found.value().owner != 0)
        return IoStatus::failure(IoError{ENOTEMPTY});
    auto removed = ops_.remove_empty_folder(*in.folder, in.name);
    // Success, or any error other than ENOTEMPTY or EEXIST, is returned as it is. Only a folder
    // that is not empty goes on to the lock-file check.
    if (removed || (removed.error().code != ENOTEMPTY && removed.error().code != EEXIST)) return removed;
    // Matches the folder's text against the managed_folder of each held lock.
    const auto lock = std::ranges::find(locks_, folder.view(), &HeldLock::managed_folder);
    const OpenFolder* managed = held(folder);
    if (lock == locks_.end() || managed == nullptr) return removed;
    auto names = ops_.list_folder(*managed);
    if (!names) return IoStatus::failure(names.error());
    // The folder counts as empty only if its single entry is the lock file. Example: the list
    // {"switch.lock"} qualifies; {"switch.lock", "x"} does not.
    if (names.value().size() != 1 || names.value()[0] != managed_lock_file_name) return removed;
    // The lock file is removed through the held lock itself, and the folder removal is then tried
    // once more.
    if (auto gone = lock->lock.remove_file(*managed, std::string(managed_lock_file_name)); !gone) return gone;
    return ops_.remove_empty_folder(*in.folder, in.name);
}

// Locking the targets comes first, so that what other switches changed is seen only after they
// have let go.
Reached TargetFolders::lock(std::chrono::milliseconds wait) {
    if (auto locked = lock_held(wait); !locked) return locked;
    // What the switch that held the locks left is seen now: a folder it made, a managed folder it made
    // or removed.
    for (const std::string& key : targets_) {
        if (missing_.contains(key)) {
            // A target that was missing when reached is walked again, since a switch holding the
            // lock may have made it meanwhile.
            if (auto reached = walk_to(key); !reached) return reached;
            if (const OpenFolder* made = held(key); made != nullptr) {
                // The wait is zero because lock_held has already spent the wait budget; a folder
                // that is now present but locked by another switch fails as busy.
                if (auto locked = lock_one(key, *made, std::chrono::milliseconds(0)); !locked) return locked;
            }
        }
        // This runs for every held target, including one just found, and opens its managed folder
        // if it now exists.
        if (held(key) != nullptr) {
            if (auto managed = reach_managed(key); !managed) return managed;
        }
    }
    return {};
}

// Tries up to lock_attempts times. A managed folder that is absent, a link, not a folder, or
// writable by others counts as a success with no lock taken.
Reached TargetFolders::lock_one(const path& folder_path, const OpenFolder& folder, std::chrono::milliseconds wait) {
    const path managed_path = managed_of(folder_path);
    // One deadline covers all attempts, so the total wait never exceeds `wait`.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (int attempt = 0; attempt < lock_attempts; ++attempt) {
        auto opened = ops_.open_folder(folder, std::string(managed_folder_name));
        if (!opened) {
            const int code = opened.error().code;
            if (code == ENOENT || code == ELOOP || code == ENOTDIR) return {};
            return failed(language_, managed_path, opened.error());
        }
        auto info = ops_.folder_info(*opened.value());
        if (!info) return failed(language_, managed_path, info.error());
        if (trust_.other_writers(*opened.value(), info.value())) return {};
        auto locked = take_lock(*opened.value(), left_until(deadline));
        // Removed with its lock file while this one waited.
        if (!locked && locked.error().code == ENOENT) continue;
        if (auto kept = keep_lock(managed_path, std::move(locked)); !kept) return kept;
        // The managed folder that was locked must still be the one at its name.
        auto now = ops_.entry_info(folder, std::string(managed_folder_name));
        // The check compares device and inode identity, so a folder swapped in at the same name
        // after the lock is not taken for the one locked.
        if (now && identity(now.value()) == identity(info.value())) {
            hold(managed_path, std::move(opened.value()));
            return {};
        }
        // Undoes this attempt, removing the lock file from the replaced folder and dropping the
        // entry keep_lock just pushed, before trying again.
        best_effort(locks_.back().lock.remove_file(*opened.value(), std::string(managed_lock_file_name)));
        locks_.pop_back();
        if (!now) return failed(language_, managed_path, now.error());
    }
    return Reached::failure(SwitchError{switch_busy_text(language_), false});
}

// The lock file is given lock_owner_, the owner that `files` gives to the entries it creates.
IoResult<std::optional<FileLock>> TargetFolders::take_lock(const OpenFolder& managed, std::chrono::milliseconds wait) {
    return lock_file(managed, std::string(managed_lock_file_name), wait, lock_owner_);
}

// An I/O error names the lock file's path. A lock not obtained within the wait becomes "busy". A
// granted lock joins locks_, which unlock() later goes through.
Reached TargetFolders::keep_lock(const path& managed_path, IoResult<std::optional<FileLock>> locked) {
    if (!locked) return failed(language_, managed_path / managed_lock_file_name, locked.error());
    if (!locked.value()) return Reached::failure(SwitchError{switch_busy_text(language_), false});
    locks_.push_back({managed_path.native(), std::move(*locked.value())});
    return {};
}

// Example: "/x" joined with managed_folder_name counts only when "/x" is in targets_.
bool TargetFolders::is_targets_managed_folder(const path& folder) const {
    return folder.filename() == managed_folder_name && targets_.contains(parent_of(folder).native());
}

// Gathers the identity of each held target, sorts by identity, and locks in that order under one
// shared deadline.
Reached TargetFolders::lock_held(std::chrono::milliseconds wait) {
    struct Found {
        Identity id;
        const std::string* key;
        const OpenFolder* folder;
    };
    std::vector<Found> folders;
    for (const std::string& key : targets_) {
        const OpenFolder* folder = held(key);
        if (folder == nullptr) continue;
        auto info = ops_.folder_info(*folder);
        if (!info) return failed(language_, key, info.error());
        // The key points into targets_, which is not changed while this function runs.
        folders.push_back({identity(info.value()), &key, folder});
    }
    std::ranges::sort(folders, {}, &Found::id);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::optional<Identity> last;
    for (const Found& found : folders) {
        // One folder under two spellings is locked once: a second lock would wait for the first.
        if (last == found.id) continue;
        last = found.id;
        if (auto locked = lock_one(*found.key, *found.folder, left_until(deadline)); !locked) return locked;
    }
    return {};
}

}  // namespace quendrel
