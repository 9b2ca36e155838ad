#include "switcher/copy_back_origin.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/source_reader.h"
#include "switcher/walk_fingerprint.h"

namespace quendrel {
namespace {

// A file of the live target as its file system knows it.
struct LiveFile {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t born_ns = 0;  // 0 where the file system does not keep it
    auto operator<=>(const LiveFile&) const = default;
};

// The files the walk goes through, in order of device and inode; nothing when it cannot be read to its
// end.
std::optional<std::vector<LiveFile>> files_of(SourceWalk& walk) {
    std::vector<LiveFile> found;
    for (;;) {
        auto next = walk.next();
        if (!next) return std::nullopt;
        if (!next.value()) break;
        const EntryInfo& info = next.value()->info;
        if (!next.value()->folder_end && info.type == EntryType::File)
            found.push_back({info.device, info.inode, info.born_ns});
    }
    std::ranges::sort(found);
    return found;
}

// Whether one of `live` is the very file a recorded one was when it was recorded.
bool holds_a_recorded_file(const std::vector<LiveFile>& live, const RecordedEntries& recorded) {
    return std::ranges::any_of(recorded, [&](const RecordedEntry& was) {
        const auto file = std::ranges::lower_bound(live, LiveFile{was.stamp.device, was.stamp.inode, 0});
        return file != live.end() && was.stamp.inode != 0 && file->device == was.stamp.device &&
               file->inode == was.stamp.inode && (file->born_ns == 0 || file->born_ns <= was.stamp.changed_ns);
    });
}

}  // namespace

bool copied_from_set_file(FileOps& files, const FingerprintRecords& records, const Clock& clock,
                          const std::filesystem::path& live, const std::filesystem::path& set_file) {
    const auto copy = records.find(live.native());
    if (!copy || copy->entries.empty()) return false;
    DirectSourceReader reader(files);
    const std::int64_t taken_ns = clock.record_time_ns();  // before the walk looks at any entry
    auto version_walk = reader.walk(set_file);
    if (!version_walk) return false;
    const auto version = walk_fingerprint(files, *version_walk.value(), records.find(set_file.native()), taken_ns);
    if (!version || !same_files(version.value().record.view(), copy->entries)) return false;
    auto live_walk = reader.walk(live);
    if (!live_walk) return false;
    const auto live_files = files_of(*live_walk.value());
    return live_files && holds_a_recorded_file(*live_files, copy->entries);
}

}  // namespace quendrel
