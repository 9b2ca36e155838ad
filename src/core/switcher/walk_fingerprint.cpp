/*
 * Fingerprints a file or folder tree by running the tree stream into a RecordedStream, which uses
 * an earlier record to skip reading files and returns both the value and a new record. Two helpers
 * compare records: one matches files by device and inode, the other by each file's stream hashes
 * taken in order.
 */
#include "switcher/walk_fingerprint.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "switcher/recorded_stream.h"
#include "switcher/tree_stream.h"

namespace quendrel {

IoResult<TakenFingerprint> walk_fingerprint(FolderOps& ops, SourceWalk& walk,
                                            const std::optional<RecordView>& earlier, std::int64_t taken_ns) {
    using Taken = IoResult<TakenFingerprint>;
    auto first = first_entry(walk);
    if (!first) return Taken::failure(first.error());
    const EntryType type = first.value().info.type;
    // Only a file or a folder may start a fingerprint. A link, FIFO, socket or device at the root
    // gives ENOTSUP.
    if (type != EntryType::File && type != EntryType::Folder) return Taken::failure(IoError{ENOTSUP});
    RecordedStream stream(earlier, taken_ns);
    if (auto streamed = stream_recorded(ops, walk, first.value(), stream); !streamed) return Taken::failure(streamed.error());
    const Fingerprint value = stream.value();
    return TakenFingerprint{value, stream.record()};
}

bool shares_a_file(const FingerprintRecord& taken, const RecordView& earlier) {
    // The taken files are sorted once, and each earlier entry is binary-searched among them. Taken
    // entries with inode 0 are left out, so an earlier entry with inode 0 never counts as shared.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> files;
    files.reserve(taken.entries.size());
    for (const RecordedEntry& file : taken.entries) {
        if (file.stamp.inode != 0) files.emplace_back(file.stamp.device, file.stamp.inode);
    }
    std::ranges::sort(files);
    return std::ranges::any_of(earlier.entries, [&](const RecordedEntry& was) {
        return std::ranges::binary_search(files, std::pair(was.stamp.device, was.stamp.inode));
    });
}

bool same_files(const RecordView& a, const RecordedEntries& b) {
    if (a.entries.size() != b.size()) return false;
    // The comparison is by position, so the same files in a different order do not count as the
    // same.
    return std::ranges::equal(a.entries, b, [](const RecordedEntry& x, const RecordedEntry& y) {
        return x.before == y.before && x.after == y.after;
    });
}

}  // namespace quendrel
