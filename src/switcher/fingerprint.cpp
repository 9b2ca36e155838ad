#include "switcher/fingerprint.h"

#include <cerrno>

#include "switcher/tree_stream.h"

namespace quendrel {
namespace {

using std::filesystem::path;

// Hashes the stream of the entry as the walk reads (and copies) it.
IoResult<Fingerprint> hash_while_streaming(const path& source, const path* destination,
                                           CopyOwnership ownership = {}, HeldFolders* held = nullptr) {
    HashStream hash;
    if (auto streamed = stream_entry(source, destination, &hash, ownership, held); !streamed)
        return IoResult<Fingerprint>::failure(streamed.error());
    return hash.value();
}

// A source to copy or fingerprint and what it is itself. The walk opens the source's folder following
// the links on the way, as resolving them would, so only a source that is itself a link, a relative
// path, or one whose name the walk cannot take apart (a trailing "/", "." or ".."), is resolved first.
struct Source {
    path where;
    EntryInfo info;
};

IoResult<Source> look_at(const path& source) {
    const path name = source.filename();
    if (source.is_absolute() && !name.empty() && name != "." && name != "..") {
        auto info = file_ops().entry_info(source);
        if (!info) return IoResult<Source>::failure(info.error());
        if (info.value().type != EntryType::Link) return Source{source, info.value()};
    }
    auto resolved = file_ops().resolve_links(source);
    if (!resolved) return IoResult<Source>::failure(resolved.error());
    auto info = file_ops().entry_info(resolved.value());
    if (!info) return IoResult<Source>::failure(info.error());
    return Source{std::move(resolved.value()), info.value()};
}

}  // namespace

std::optional<Fingerprint> content_hash(const path& path) {
    auto from = look_at(path);
    if (!from) return std::nullopt;
    const EntryType type = from.value().info.type;
    if (type != EntryType::File && type != EntryType::Folder) return std::nullopt;
    auto hash = hash_while_streaming(from.value().where, nullptr);
    if (!hash) return std::nullopt;
    return hash.value();
}

IoResult<Fingerprint> copy_with_fingerprint(const path& source, const path& destination, bool folder,
                                            CopyOwnership ownership, HeldFolders* held) {
    auto from = look_at(source);
    if (!from) return IoResult<Fingerprint>::failure(from.error());
    const EntryType type = from.value().info.type;
    if (type == EntryType::Missing) return IoResult<Fingerprint>::failure(IoError{ENOENT});
    if (type != (folder ? EntryType::Folder : EntryType::File))
        return IoResult<Fingerprint>::failure(IoError{folder ? ENOTDIR : EINVAL});
    return hash_while_streaming(from.value().where, &destination, ownership, held);
}

}  // namespace quendrel
