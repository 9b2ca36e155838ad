#pragma once
// state.json in the data folder.

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "model/records.h"
#include "base/result.h"
#include "platform/core_context.h"
#include "model/safe_write.h"
#include "platform/file_ops.h"

namespace quendrel {

inline constexpr std::string_view state_file_name = "state.json";

struct LoadedState {
    State state;
    std::optional<std::string> warning;  // set when a corrupted file was moved aside
};

// A missing file gives the empty state; an unreadable one the error text; a corrupted one is moved aside
// and gives the empty state with a warning. The empty state of a missing or corrupted file says so.
Result<LoadedState> load_state(const CoreContext& core);

// Writes state.json safely; the system's failure is returned for the caller to word.
IoStatus save_state(FileOps& files, const std::filesystem::path& data_folder, const State& state);
// Writes state.json's new text beside it, to be committed once the file systems in `flushed_later`
// are flushed (safe_write.h).
IoResult<PendingDataFile> write_pending_state(FileOps& files, const std::filesystem::path& data_folder,
                                              const State& state, const std::set<std::uint64_t>& flushed_later);

}  // namespace quendrel
