/*
 * Loads and saves state.json in the data folder. A missing or corrupted file turns into an empty
 * state marked from_unusable_file, and a corrupted one is first moved aside with a warning.
 */
#include "model/state_file.h"

#include "model/data_file.h"
#include "model/safe_write.h"
#include "model/state_json.h"

namespace quendrel {
Result<LoadedState> load_state(const CoreContext& core) {
    const std::filesystem::path path = core.data_folder / state_file_name;
    auto text = read_data_file(core.files, core.language(), path);
    if (!text) return Result<LoadedState>::failure(text.error());
    // Built once, so that the missing-file and corrupted-file cases return the same marked empty
    // state.
    State unusable;
    unusable.from_unusable_file = true;
    // No text with no error means there is no state.json.
    if (!text.value()) return LoadedState{unusable, std::nullopt};
    auto parsed = parse_state(*text.value());
    if (!parsed) {
        auto moved = move_aside_corrupted(core, path, parsed.error());
        // If moving aside fails, loading fails rather than going on with an empty state.
        if (!moved) return Result<LoadedState>::failure(moved.error());
        return LoadedState{unusable, moved.value()};
    }
    // A parsed state keeps from_unusable_file false.
    return LoadedState{std::move(parsed).value(), std::nullopt};
}

IoStatus save_state(FileOps& files, const std::filesystem::path& data_folder, const State& state) {
    return write_data_file(files, data_folder, state_file_name, serialize_state(state));
}

IoResult<PendingDataFile> write_pending_state(FileOps& files, const std::filesystem::path& data_folder,
                                              const State& state, const std::set<std::uint64_t>& flushed_later) {
    const std::string text = serialize_state(state);
    // TextBytes only views `text`, which lives until write returns, by which point the temporary
    // holds all of it.
    TextBytes bytes(text);
    return PendingDataFile::write(files, data_folder, state_file_name, bytes, flushed_later);
}

}  // namespace quendrel
