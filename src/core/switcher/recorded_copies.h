#pragma once
// The fingerprint records of the set versions a switch puts in place, kept beside the others
// (fingerprint_records.h) so that the next edit check reads nothing of them that nobody changed since.
// Each holds the copy's files as the switch left them, after the last change it made to them; the
// time of the record is read once state.json records the switch, so a file changed within the clock's
// granularity of it is read anyway.

#include <filesystem>
#include <vector>

#include "model/records.h"
#include "switcher/fingerprint_cache.h"
#include "switcher/switch_plan.h"
#include "switcher/target_folders.h"

namespace quendrel {

// The plan's copy was just renamed into place, which sets a file's change time: the record of a
// file target follows while the live entry is still the file the copy made, and is dropped otherwise.
// Files inside a folder keep their times when the folder is renamed.
void follow_copy_into_place(ItemPlan& plan, const TargetFolders& folders);

// Writes back the switch's records (with what its edit check learnt), keeping the records of the set
// versions the plans put in place, of their copies by the targets' paths and of the versions themselves
// by theirs, and dropping those of targets that got their originals back and of every path that none
// of `programs` switches any more. A cache: a failure only costs reading next time.
void save_copy_records(FingerprintCache& records, const std::vector<ItemPlan>& plans,
                       const std::vector<Program>& programs);

}  // namespace quendrel
