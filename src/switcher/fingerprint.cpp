#include "switcher/fingerprint.h"

#include <cerrno>

#include "switcher/tree_stream.h"

namespace quendrel {
namespace {

using std::filesystem::path;

// Hashes the stream of the entry as the walk reads (and copies) it.
IoResult<Fingerprint> hash_while_streaming(const path& source, const path* destination,
                                           CopyOwnership ownership = {}) {
    HashStream hash;
    if (auto streamed = stream_entry(source, destination, &hash, ownership); !streamed)
        return IoResult<Fingerprint>::failure(streamed.error());
    return hash.value();
}

}  // namespace

std::optional<Fingerprint> content_hash(const path& path) {
    auto info = file_ops().resolved_info(path);
    if (!info) return std::nullopt;
    if (info.value().type != EntryType::File && info.value().type != EntryType::Folder) return std::nullopt;
    auto resolved = file_ops().resolve_links(path);
    if (!resolved) return std::nullopt;
    auto hash = hash_while_streaming(resolved.value(), nullptr);
    if (!hash) return std::nullopt;
    return hash.value();
}

IoResult<Fingerprint> copy_with_fingerprint(const path& source, const path& destination, bool folder,
                                            CopyOwnership ownership) {
    auto resolved = file_ops().resolve_links(source);
    if (!resolved) return IoResult<Fingerprint>::failure(resolved.error());
    auto info = file_ops().entry_info(resolved.value());
    if (!info) return IoResult<Fingerprint>::failure(info.error());
    const EntryType wanted = folder ? EntryType::Folder : EntryType::File;
    if (info.value().type != wanted) return IoResult<Fingerprint>::failure(IoError{folder ? ENOTDIR : EINVAL});
    return hash_while_streaming(resolved.value(), &destination, ownership);
}

}  // namespace quendrel
