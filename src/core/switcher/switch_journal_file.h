#pragma once
// The journal of a running switch on disk, in the data folder (or the folder of a run with
// administrator rights, CoreContext::journals), the one record of the switch: switch-journal.json holds
// the plan of every item and the state.json change the switch makes. It is written and flushed before
// the first change, and again once every item is staged, naming each staged copy and the fingerprint
// of each set version as it was copied, before anything is placed. Once every item is in place it is
// written again as switch-journal.placed.json, and put in place once what it says is durable: from
// then on the switch is complete, as long as the placed journal is there. It is removed only after
// state.json records the outcome and the helpers are cleared, the unplaced one first.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/result.h"
#include "model/safe_write.h"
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
    // When the switch began, in nanoseconds since 1970, before it made any folder: a folder born
    // earlier is none of the folders it made. 0 where not known.
    std::int64_t begun_ns = 0;
    bool operator==(const SwitchJournal& other) const {
        return change.program == other.change.program && change.active_set == other.change.active_set &&
               change.program_name == other.change.program_name && change.set_name == other.change.set_name &&
               items == other.items && lent == other.lent && begun_ns == other.begun_ns;
    }
};

inline constexpr std::string_view journal_file_name = "switch-journal.json";
inline constexpr std::string_view placed_journal_file_name = "switch-journal.placed.json";

// The names of one journal where the journals are, before and once it is placed: the running
// switch's, or those of a program's journal that a start could not settle, which waits there for a
// later one while the other programs switch ("switch-journal.waiting-{id}.json", ".placed.json").
struct JournalNames {
    std::string unplaced;
    std::string placed;
};
JournalNames running_journal_names();
JournalNames waiting_journal_names(Id program);

// The journal's text, made piece by piece as it is written: a journal of many targets runs to
// megabytes, and only a piece of it is held at a time. A name that cannot be written as JSON text
// (not UTF-8) makes the constructor throw, before any piece is taken.
class JournalText final : public ByteSource {
public:
    explicit JournalText(const SwitchJournal& journal);
    std::string_view next() override;

private:
    static constexpr std::size_t piece_size = std::size_t{1} << 16;
    const SwitchJournal& journal_;
    std::string piece_;
    std::size_t next_item_ = 0;
    bool started_ = false;
    bool done_ = false;
};

Result<SwitchJournal> parse_journal(UiLanguage language, std::string_view text);

// Writes switch-journal.json (or the unplaced name of `names`) where the journals are and flushes it and
// the folder.
Status<SwitchError> write_journal(const CoreContext& core, const SwitchJournal& journal,
                                  const JournalNames& names = running_journal_names());
// Every item is staged: writes the journal, which now names the staged copies, beside
// switch-journal.json, to be flushed with the file systems in `flushed_later` (where they do not hold
// the journals' folder, it is flushed now); committing it puts it in place, durably, before anything is
// placed.
Result<PendingDataFile, SwitchError> write_staged_journal(const CoreContext& core, const SwitchJournal& journal,
                                                          const std::set<std::uint64_t>& flushed_later);
Status<SwitchError> commit_staged_journal(const CoreContext& core, PendingDataFile& staged);
// Every item is in place: writes the journal beside switch-journal.placed.json, to be flushed with the
// file systems in `flushed_later` (where they do not hold the data folder, it is flushed now).
Result<PendingDataFile, SwitchError> write_placed_journal(const CoreContext& core, const SwitchJournal& journal,
                                                          const std::set<std::uint64_t>& flushed_later);
// Puts the placed journal in place, durably. From then on the switch is complete, never undone.
Status<SwitchError> mark_journal_placed(const CoreContext& core, PendingDataFile& placed);
// Why the journal `file` could not be written or removed.
SwitchError journal_error(const CoreContext& core, const std::filesystem::path& file, IoError error);

// The switch is settled: state.json says what is live. The unplaced journal goes first, the placed
// one only once it is gone: an unplaced journal left alone would have a finished switch undone. The
// first removal that fails ends it, and what is left is found by the next start, which settles the
// same switch again. A journal waiting under a program's names goes the same way.
IoStatus remove_journal(const CoreContext& core, const JournalNames& names = running_journal_names());

struct FoundJournal {
    std::filesystem::path file;
    bool placed = false;
};
// The journal an interrupted switch left in `folder` under `names`, if any.
IoResult<std::optional<FoundJournal>> find_journal(PathOps& files, const std::filesystem::path& folder,
                                                   const JournalNames& names = running_journal_names());
// The same where the journals are.
IoResult<std::optional<FoundJournal>> find_journal(const CoreContext& core,
                                                   const JournalNames& names = running_journal_names());

// The programs whose journals wait in `folder`, by their names there, in order.
IoResult<std::vector<Id>> programs_with_waiting_journals(FileOps& files, const std::filesystem::path& folder);

// Moves the journal named `from` where the journals are to `to`, where none may be yet: the placed
// journal alone where it is `placed` (the unplaced one beside it only waits to go, and goes first).
// Durable once it answers.
IoStatus move_journal(const CoreContext& core, const JournalNames& from, bool placed, const JournalNames& to);

// Moves the one journal file of `from`, the placed one where `placed`, to its name in `to`, where none
// may be yet, and leaves the other one where it is: for a damaged journal, of which nothing tells
// whether the other is of the same switch. Durable once it answers.
IoStatus move_journal_file(const CoreContext& core, const JournalNames& from, bool placed, const JournalNames& to);

}  // namespace quendrel
