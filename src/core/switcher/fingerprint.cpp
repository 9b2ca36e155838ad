#include "switcher/fingerprint.h"

#include <cerrno>

namespace quendrel {

std::optional<Fingerprint> content_hash(FileOps& files, const std::filesystem::path& path) {
    DirectSourceReader reader(files);
    auto walk = reader.walk(path);
    if (!walk) return std::nullopt;
    return content_hash(files, *walk.value());
}

std::optional<Fingerprint> content_hash(FolderOps& ops, SourceWalk& source) {
    auto first = first_entry(source);
    if (!first) return std::nullopt;
    const EntryType type = first.value().info.type;
    if (type != EntryType::File && type != EntryType::Folder) return std::nullopt;
    HashStream hash;
    if (!stream_entry(ops, source, first.value(), nullptr, &hash)) return std::nullopt;
    return hash.value();
}

IoResult<Fingerprint> copy_with_fingerprint(FolderOps& ops, SourceWalk& source, const InFolder& destination, bool folder,
                                            CopyOwnership ownership) {
    auto copied = copy_with_record(ops, source, destination, folder, ownership);
    if (!copied) return IoResult<Fingerprint>::failure(copied.error());
    return copied.value().fingerprint;
}

IoResult<RecordedCopy> copy_with_record(FolderOps& ops, SourceWalk& source, const InFolder& destination, bool folder,
                                        CopyOwnership ownership, std::optional<RecordView> earlier,
                                        std::int64_t taken_ns) {
    auto first = first_entry(source);
    if (!first) return IoResult<RecordedCopy>::failure(first.error());
    if (first.value().info.type != (folder ? EntryType::Folder : EntryType::File))
        return IoResult<RecordedCopy>::failure(IoError{folder ? ENOTDIR : EINVAL});
    RecordedStream stream(earlier, taken_ns);
    if (auto streamed = stream_recorded(ops, source, first.value(), stream, &destination, ownership); !streamed)
        return IoResult<RecordedCopy>::failure(streamed.error());
    const Fingerprint value = stream.value();
    return RecordedCopy{value, stream.record(), stream.copy_record()};
}

}  // namespace quendrel
