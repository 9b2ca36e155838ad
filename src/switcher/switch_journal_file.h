#pragma once
// The journal of a running switch on disk, in the data folder, the one record of the switch:
// switch-journal.json holds the plan of every item and the state.json change the switch makes. It is
// written and flushed before the first change. Once every item is in place it is written again, with
// the fingerprint of each set version as it was copied, as switch-journal.placed.json, and flushed:
// from then on the switch is complete. It is removed only after state.json records the outcome and the
// helpers are cleared.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/core_context.h"
#include "platform/file_ops.h"
#include "switcher/lent_write.h"
#include "switcher/switch_plan.h"
#include "switcher/switch_records.h"

namespace quendrel {

struct SwitchJournal {
    StateChange change;
    std::vector<ItemPlan> items;
    WriteLoans lent;  // write permission taken on read-only folders
    bool operator==(const SwitchJournal& other) const {
        return change.program == other.change.program && change.active_set == other.change.active_set &&
               change.program_name == other.change.program_name && change.set_name == other.change.set_name &&
               items == other.items && lent == other.lent;
    }
};

inline constexpr std::string_view journal_file_name = "switch-journal.json";
inline constexpr std::string_view placed_journal_file_name = "switch-journal.placed.json";

std::string serialize_journal(const SwitchJournal& journal);
Result<SwitchJournal> parse_journal(UiLanguage language, std::string_view text);

// Writes switch-journal.json in the data folder and flushes it and the folder.
Status<SwitchError> write_journal(const CoreContext& core, const SwitchJournal& journal);
// Every item is in place: writes and flushes the journal as switch-journal.placed.json. From then on
// the switch is complete, never undone.
Status<SwitchError> mark_journal_placed(const CoreContext& core, const SwitchJournal& journal);
// The switch is settled: state.json says what is live.
void remove_journal(const CoreContext& core);

struct FoundJournal {
    std::filesystem::path file;
    bool placed = false;
};
// The journal an interrupted switch left, if any.
IoResult<std::optional<FoundJournal>> find_journal(const CoreContext& core);

}  // namespace quendrel
