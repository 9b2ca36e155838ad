#include "switcher/fingerprint.h"

#include <cerrno>

#include "switcher/tree_stream.h"

namespace quendrel {
namespace {

using std::filesystem::path;

// A source to copy or fingerprint, looked at in its folder. Opening the folder follows the links on the
// way, as resolving them would, so only a source that is itself a link, a relative path, or one whose
// name cannot be taken apart (a trailing "/", "." or ".."), is resolved first.
IoResult<LookedAt> look_at_source(const path& source, HeldFolder& held) {
    const path name = source.filename();
    if (source.is_absolute() && !name.empty() && name != "." && name != "..") {
        auto looked = look_at(held, source);
        if (!looked || looked.value().info.type != EntryType::Link) return looked;
    }
    auto resolved = file_ops().resolve_links(source);
    if (!resolved) return IoResult<LookedAt>::failure(resolved.error());
    return look_at(held, resolved.value());
}

// Hashes the stream of the entry as the walk reads (and copies) it.
IoResult<Fingerprint> hash_while_streaming(const LookedAt& source, const path* destination, CopyOwnership ownership,
                                           HeldFolder& copies) {
    HashStream hash;
    if (auto streamed = stream_looked_at(source, destination, &hash, ownership, copies); !streamed)
        return IoResult<Fingerprint>::failure(streamed.error());
    return hash.value();
}

}  // namespace

std::optional<Fingerprint> content_hash(const path& path) {
    HeldFolders folders;
    auto from = look_at_source(path, folders.sources);
    if (!from) return std::nullopt;
    const EntryType type = from.value().info.type;
    if (type != EntryType::File && type != EntryType::Folder) return std::nullopt;
    auto hash = hash_while_streaming(from.value(), nullptr, {}, folders.copies);
    if (!hash) return std::nullopt;
    return hash.value();
}

IoResult<Fingerprint> copy_with_fingerprint(const path& source, const path& destination, bool folder,
                                            CopyOwnership ownership, HeldFolders* held) {
    HeldFolders for_this_call;
    HeldFolders& folders = held ? *held : for_this_call;
    auto from = look_at_source(source, folders.sources);
    if (!from) return IoResult<Fingerprint>::failure(from.error());
    const EntryType type = from.value().info.type;
    if (type == EntryType::Missing) return IoResult<Fingerprint>::failure(IoError{ENOENT});
    if (type != (folder ? EntryType::Folder : EntryType::File))
        return IoResult<Fingerprint>::failure(IoError{folder ? ENOTDIR : EINVAL});
    return hash_while_streaming(from.value(), &destination, ownership, folders.copies);
}

}  // namespace quendrel
