#pragma once
// How far a switch got with a plan, told from the plan's entries on disk, and whether what it put in
// place is still what it put there. Every step but one changes which entries exist; the swap of the
// staged copy with the live entry changes only where the copy is, which the copy's identity tells
// (recorded in the journal before anything is swapped). Entries that fit no point of the plan, or a
// copy that is not where that point has it, mean the plan no longer describes the files: something
// else changed them, or the journal is older than they are. Nothing of such a plan is carried out.

#include <cstddef>
#include <optional>

#include "platform/file_ops.h"
#include "switcher/switch_plan.h"
#include "switcher/target_folders.h"

namespace quendrel {

// Where the copy the plan stages is after its first `done` steps; nothing before it is made.
std::optional<StepEntry> copy_after(const ItemPlan& plan, std::size_t done);

// The step that puts the staged copy live (the swap, or the rename to the live path); the number of
// steps when none does.
std::size_t placing_step(const ItemPlan& plan);

// Whether the plan recorded its staged copy's identity: once it has, the copy may have been live.
bool copy_identified(const ItemPlan& plan);

// How many of the plan's steps are done, judged by which of its entries exist now and where its copy
// is; nothing when the entries match no point of the plan, or lie outside the held folders. An error
// when an entry could not be looked at: that tells nothing about the plan.
Result<std::optional<std::size_t>, SwitchError> steps_done(const ItemPlan& plan, const TargetFolders& folders);

// Whether every step of the plan is done, judged by which of its entries exist, and whether the live
// entry is still the copy it put there (that very entry, or one of the same content): the helpers it
// superseded may be gone already (clean_up), and the copy is the user's to change meanwhile. An
// error as steps_done has it.
Result<bool, SwitchError> placed_as_planned(const ItemPlan& plan, const TargetFolders& folders);

// Whether `entry` holds what the plan copied: the set's version as fingerprinted while it was copied,
// or the backup it was copied from. Every kind of entry compares, as inside a fingerprinted folder: a
// link by its text, a FIFO or socket by its kind; one that holds what no copy can (a device file, in
// a tree too) holds no copy. The error when either could not be read: that tells nothing, and the copy
// is neither removed nor kept aside for it.
IoResult<bool> holds_copy(const ItemPlan& plan, const InFolder& entry, const TargetFolders& folders);

// What `entry` holds, streamed as the fingerprint streams a folder's entries, each kind with its own
// marker: a file or folder the same as its fingerprint; nothing for what no copy holds (a device
// file, which no stream takes).
IoResult<std::optional<Fingerprint>> compared_content(FolderOps& ops, const InFolder& entry);

// Whether a failure to look at or remove an entry says that there is none: nothing is there, or the
// name is too long for its file system to hold any entry.
bool names_nothing(IoError error);

// The failure of a copy that holds_copy could not read, naming the target and the cause.
SwitchError unread_copy(UiLanguage language, const std::string& live, IoError error);

}  // namespace quendrel
