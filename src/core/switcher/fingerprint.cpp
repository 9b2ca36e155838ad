/*
 * Takes the content fingerprints that fingerprint.h describes, either by hashing a source walk
 * alone or while copying it. The path forms open a DirectSourceReader walk and hand it to the walk
 * forms. There, first_entry gives the walk's root, whose type decides whether a fingerprint exists
 * at all, and stream_entry or stream_recorded feeds the hash (and, when copying, the destination).
 * The content_hash forms drop the error and answer nothing on any failure.
 */
#include "switcher/fingerprint.h"

#include <cerrno>

namespace quendrel {

namespace {

IoResult<std::optional<Fingerprint>> fingerprint_of(FolderOps& ops, SourceWalk& source) {
    using Hashed = IoResult<std::optional<Fingerprint>>;
    auto first = first_entry(source);
    if (!first) return Hashed::failure(first.error());
    const EntryType type = first.value().info.type;
    // A root that is neither file nor folder answers an empty fingerprint rather than a failure.
    if (type != EntryType::File && type != EntryType::Folder) return std::optional<Fingerprint>();
    HashStream hash;
    // With a null destination, stream_entry only reads and feeds the hash.
    if (auto streamed = stream_entry(ops, source, first.value(), nullptr, &hash); !streamed)
        return Hashed::failure(streamed.error());
    return std::optional<Fingerprint>(hash.value());
}

}  // namespace

std::optional<Fingerprint> content_hash(FolderOps& ops, SourceWalk& source) {
    auto hashed = fingerprint_of(ops, source);
    return hashed ? hashed.value() : std::nullopt;
}

IoResult<std::optional<Fingerprint>> fingerprint_of(FileOps& files, const std::filesystem::path& path) {
    DirectSourceReader reader(files);
    auto walk = reader.walk(path);
    // A path that leads nowhere (ENOENT) or through something that is not a folder (ENOTDIR)
    // answers no fingerprint; any other walk failure is passed on.
    if (!walk && (walk.error().code == ENOENT || walk.error().code == ENOTDIR)) return std::optional<Fingerprint>();
    if (!walk) return IoResult<std::optional<Fingerprint>>::failure(walk.error());
    return fingerprint_of(files, *walk.value());
}

std::optional<Fingerprint> content_hash(FileOps& files, const std::filesystem::path& path) {
    auto hashed = fingerprint_of(files, path);
    return hashed ? hashed.value() : std::nullopt;
}

IoResult<Fingerprint> copy_with_fingerprint(FolderOps& ops, SourceWalk& source, const InFolder& destination, bool folder,
                                            CopyOwnership ownership) {
    auto copied = copy_with_record(ops, source, destination, folder, ownership);
    if (!copied) return IoResult<Fingerprint>::failure(copied.error());
    return copied.value().fingerprint;
}

IoResult<RecordedCopy> copy_with_record(FolderOps& ops, SourceWalk& source, const InFolder& destination, bool folder,
                                        CopyOwnership ownership, std::optional<RecordView> earlier,
                                        std::int64_t taken_ns, EntryIdentity* made) {
    auto first = first_entry(source);
    if (!first) return IoResult<RecordedCopy>::failure(first.error());
    // The root must match `folder` before anything is written: ENOTDIR when a folder was wanted,
    // EINVAL when a file was.
    if (first.value().info.type != (folder ? EntryType::Folder : EntryType::File))
        return IoResult<RecordedCopy>::failure(IoError{folder ? ENOTDIR : EINVAL});
    // RecordedStream hashes and builds both records; with `earlier` it may skip reading files that
    // record vouches for, and `taken_ns` dates the new record.
    RecordedStream stream(earlier, taken_ns);
    if (auto streamed = stream_recorded(ops, source, first.value(), stream, &destination, ownership, made); !streamed)
        return IoResult<RecordedCopy>::failure(streamed.error());
    const Fingerprint value = stream.value();
    return RecordedCopy{value, stream.record(), stream.copy_record()};
}

}  // namespace quendrel
