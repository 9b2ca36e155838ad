#pragma once
// Whether what is live at a target is what state.json says. state.json can be damaged, lost, another
// program's or an older copy while a set is live, and a journal set aside leaves it behind the files:
// before a target is left out of a switch, or its live entry is dropped as the set's version state.json
// names, the files are looked at. What is found decides what the switch does with the target
// (SwitchItem::found).

#include <vector>

#include "base/result.h"
#include "platform/clock.h"
#include "platform/source_reader.h"
#include "switcher/fingerprint_cache.h"
#include "switcher/live_candidates.h"
#include "switcher/switch_records.h"
#include "switcher/target_folders.h"

namespace quendrel {

// Whether state.json says the item's original is live and the original is wanted: the switch leaves
// it out unless the files say otherwise (find_what_is_live), so its folder is reached for a look.
bool rests_on_original(const SwitchItem& item);

// Looks at `items`, each resting on its original or said by state.json to hold a set's version, in its
// held folder (reached and locked), and changes what the switch does with it:
// - one resting on its original takes part when what is live is not the original: where the managed
//   folder keeps a backup or a marker, and the live entry is a set's version; or the live entry is
//   missing beside a backup, and helpers of a switch cut short are left or state.json could not be
//   read; or, with a marker and no backup, or where state.json could not be read, it is neither what
//   the backup holds nor a set's version (kept aside). With neither backup nor marker it is the original.
// - one said to hold a set's version, with neither backup nor marker, never had an original kept: what
//   is there is the original (or its absence), unless it is a set's version, which then counts as
//   having replaced no original.
// Nothing is looked at for a program the candidates do not know. Set versions are read through
// `sources`. Fingerprints are taken with the help of the records of
// `records` (none in an elevated run), which is handed the records the looks took, timed by `clock`.
Status<SwitchError> find_what_is_live(const std::vector<SwitchItem*>& items, const LiveCandidates& candidates,
                                      const TargetFolders& folders, SourceReader& sources, const Clock& clock,
                                      FingerprintCache* records);

// Of the selected items whose live entry state.json takes for a set's version, those that a record
// does not vouch for as the very copy state.json recorded, unchanged, are judged before the entry is
// dropped (VersionToJudge), where the candidates know the program. `live_seen` holds what the checks
// saw at each of `selected`.
void mark_versions_to_judge(const std::vector<SwitchItem*>& selected, const std::vector<EntryInfo>& live_seen,
                            const LiveCandidates& candidates, const FingerprintRecords* records);

}  // namespace quendrel
