#pragma once

#include "model/records.h"
#include "switcher/switch_journal_file.h"
#include "switcher/switch_records.h"

namespace quendrel {

// Records what a switch's journal says it put in place: for each item the fingerprint of the set
// version as it was copied, no entry for a target back at its original (or without a fingerprint),
// and the active set. A switch and the start that finishes one cut short record alike.
void record_switch(State& state, const SwitchJournal& journal);

}  // namespace quendrel
