#pragma once
// The folders a switch works in, each reached once by a trusted walk (trusted_walk.h) and then held
// open: the folder of each target, its managed folder, and the folders the switch creates on the way.
// Every later step names an entry relative to one of them, found by the path its plan spells; no path
// is resolved again. The paths are taken as text, and the folders found by it: a switch of many
// targets looks folders up several times per target.
//
// Switches of other data folders (another user's, an elevated run's) may work in the same folders: a
// target folder is locked through a lock file in its managed folder, which only the user and root can
// write, so no one else can hold it. A target folder without a managed folder has nothing to lock: the
// switch that makes the managed folder locks it at once, and another that meant to make it finds it
// made and stops. The holder removes the lock file when it lets go, and first when the managed folder
// holds nothing else and goes: whoever waited for it finds it gone and looks again. So the managed
// folder holds the lock file only while a switch works there.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/result.h"
#include "base/text_hash.h"
#include "base/ui_language.h"
#include "paths/path_parts.h"
#include "platform/file_lock.h"
#include "platform/file_ops.h"
#include "switcher/folder_trust.h"
#include "switcher/switch_records.h"

namespace quendrel {

// The lock file of a managed folder.
inline constexpr std::string_view managed_lock_file_name = "switch.lock";

class TargetFolders {
public:
    // `user`: the user the switch works for, whose folders and root's are trusted. Every step goes
    // through `files`, and lock files go to whom its entries go. `language`: of the errors it words.
    TargetFolders(FileOps& files, unsigned user, UiLanguage language);
    TargetFolders(TargetFolders&&) = default;
    ~TargetFolders() { unlock(); }

    // Lets go of the locks, removing their lock files, and each managed folder that holds nothing else.
    void unlock();
    // Lets go of the locks here without touching their files: for a process whose child, which shares
    // the locks, goes on with the work.
    void leave_locks();

    // The steps on the held folders, for whoever works in them.
    FolderOps& ops() const { return ops_; }
    UiLanguage language() const { return language_; }

    FolderTrust& trust() { return trust_; }

    // Reaches the folder that holds a target unless it is held already. Of a folder that does not
    // exist, the folders above it are reached up to one that exists.
    Status<SwitchError> reach(PathText folder);

    // The held folder; nothing when it does not exist or was not reached.
    const OpenFolder* held(PathText folder) const;

    // The held folder that `p` lies in, and its name there, split as parent_of and name_of split it.
    // EINVAL when `p` is not absolute or ends in no name, ENOENT when that folder does not exist (nor
    // does `p`), EXDEV when it is no folder of this switch.
    IoResult<InFolder> locate(PathText p) const;

    // Moves `from` to `to`, where nothing is, both in held folders.
    IoStatus rename(PathText from, PathText to) const;
    // Swaps the entries at `a` and `b`, both in held folders, in one step.
    IoStatus exchange(PathText a, PathText b) const;

    // What is at `p` itself, never followed; Missing when its folder does not exist.
    IoResult<EntryInfo> entry_info(PathText p) const;

    // The missing folders from the outermost one down to `folder`; empty when it exists.
    std::vector<std::filesystem::path> missing_down_to(PathText folder) const;

    // The nearest folder above `folder` that exists, or `folder` itself.
    const OpenFolder* existing_above(PathText folder) const;

    // Creates the missing folder in its held parent and holds it. A target's managed folder made so is
    // locked at once; one that another switch made since this one looked is that switch's (busy).
    Status<SwitchError> create(const std::filesystem::path& folder);

    // Removes the folder, held or not, when it is empty. A managed folder this switch locked counts as
    // empty with nothing but its lock file, which goes first (the lock stays held until it is released).
    // Another user's folder, made at the name by someone else, is not this switch's: it stays, as one
    // that holds something does (ENOTEMPTY).
    IoStatus remove_empty_folder(PathText folder) const;

    // Locks every target folder reached, each once, in the order of their device and inode numbers, so
    // that two switches never wait for each other in a circle; waits at most `wait` in all. Then, with
    // the locks held, reaches what another switch may have changed meanwhile: the managed folders, and
    // the target folders that were missing. A managed folder that is no folder, or that others can
    // write, is not locked: no lock is taken where others could hold it, and the checks refuse it.
    Status<SwitchError> lock(std::chrono::milliseconds wait);

private:
    void hold(const std::filesystem::path& folder, FolderHandle handle);
    Status<SwitchError> walk_to(const std::filesystem::path& folder);
    Status<SwitchError> reach_managed(const std::filesystem::path& folder);
    Status<SwitchError> reach_above(const std::filesystem::path& folder);
    Status<SwitchError> made_meanwhile(const std::filesystem::path& folder, const InFolder& in);
    Status<SwitchError> lock_held(std::chrono::milliseconds wait);
    Status<SwitchError> lock_one(const std::filesystem::path& folder_path, const OpenFolder& folder,
                                 std::chrono::milliseconds wait);
    IoResult<std::optional<FileLock>> take_lock(const OpenFolder& managed, std::chrono::milliseconds wait);
    Status<SwitchError> keep_lock(const std::filesystem::path& managed_path, IoResult<std::optional<FileLock>> locked);
    bool is_targets_managed_folder(const std::filesystem::path& folder) const;

    FolderOps& ops_;
    CreatedEntryOwner lock_owner_;
    UiLanguage language_;
    FolderTrust trust_;
    // Looked up by a view of the text, with no string made for it.
    using FolderSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

    std::unordered_map<std::string, FolderHandle, TextHash, std::equal_to<>> held_;
    FolderSet missing_;
    FolderSet targets_;  // the folders reached that hold targets
    struct HeldLock {
        std::string managed_folder;
        FileLock lock;
    };
    std::vector<HeldLock> locks_;
};

}  // namespace quendrel
