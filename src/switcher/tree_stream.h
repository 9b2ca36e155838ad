#pragma once
// One walk for copying and fingerprinting a file or folder tree: entries in byte order of their
// names; links are read, never followed; FIFOs and sockets are recreated, never opened; a device
// file ends the walk (ENOTSUP). The walk goes through open folders, so a folder of the tree swapped
// for a link while it runs cannot lead it anywhere else.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "switcher/hash_stream.h"

namespace quendrel {

// Who owns what a copy creates. By default the one who copies (or, in an elevated run, the owner of
// the folder it is created in).
struct CopyOwnership {
    enum class Kind {
        Copier,
        Source,  // each entry the owner, group and full mode of the entry it copies: an original coming back
        Given    // every entry `owner` and `group`: a version taking the place of someone else's file
    };
    Kind kind = Kind::Copier;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
};

// A folder kept open for a run of copies that read from it or write into it, as many targets share
// their folder; opened anew when a copy names another. Like each opening by path, it follows the
// folders on the way, which are trusted before anything is touched.
class HeldFolder {
public:
    IoResult<const OpenFolder*> open(const std::filesystem::path& folder);

private:
    std::filesystem::path path_;
    FolderHandle handle_;
};

// The folders that a run of copies reads from and writes into.
struct HeldFolders {
    HeldFolder sources, copies;
};

// An entry a walk starts from: a name in its open folder, and what is there itself (never followed).
struct LookedAt {
    const OpenFolder* folder;
    std::string name;
    EntryInfo info;
};
// Looks at `p` itself in its folder, opened through `held`.
IoResult<LookedAt> look_at(HeldFolder& held, const std::filesystem::path& p);

// The entry `source` itself (never followed). With `hash`, feeds the fingerprint's byte stream of the
// entry into it. With `destination`, recreates the entry there, in a folder that exists, where nothing
// exists yet; the file bytes hashed are those written, so the stream is that of the copy. The
// stream's buffer serves the whole walk; a copy without one leaves the bytes to the kernel. `held`
// keeps the folders of `source` and `destination` open for the next call; without it they are
// opened for this call only.
IoStatus stream_entry(const std::filesystem::path& source, const std::filesystem::path* destination,
                      HashStream* hash, CopyOwnership ownership = {}, HeldFolders* held = nullptr);
// The same for an entry already looked at; `copies` holds the destination's folder.
IoStatus stream_looked_at(const LookedAt& source, const std::filesystem::path* destination, HashStream* hash,
                          CopyOwnership ownership, HeldFolder& copies);

// The entries of a folder in the order the fingerprint takes them.
struct NamedEntry {
    std::string text;  // the name as valid UTF-8, the form that is hashed and sorted
    std::string raw;   // the name on disk
};
std::vector<NamedEntry> sorted_entries(std::vector<std::string> names);

// The folder that holds `p`, opened through `held`, and the name of `p` in it. The folders on the way
// are followed: they are the target's own folder and the managed folder, trusted before anything is
// touched.
struct InFolder {
    const OpenFolder* folder;
    std::string name;
};
IoResult<InFolder> locate(HeldFolder& held, const std::filesystem::path& p);

}  // namespace quendrel
