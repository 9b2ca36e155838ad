#pragma once
// How a switch reaches a folder: from "/", one name at a time, each folder held open, as systemd's
// chase does. A link is followed only where it lies in a folder that no one but the user and root can
// change (or a sticky one where the link is theirs), so no other user can divert the walk; and what
// works relative to the folder the walk ends in is not diverted by a folder swapped later either.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "base/result.h"
#include "base/ui_language.h"
#include "platform/file_ops.h"
#include "switcher/folder_trust.h"
#include "switcher/switch_records.h"

namespace quendrel {

using Identity = std::pair<std::uint64_t, std::uint64_t>;  // device and inode
inline Identity identity(const EntryInfo& info) { return {info.device, info.inode}; }

// The folder, or nothing when it or a folder on the way does not exist. With `trust`, a link the rule
// above does not let the walk follow ends it with a refusal that names the folder and why; without,
// every link is followed (to see where other programs' targets are, never to change anything there).
Result<std::optional<FolderHandle>, SwitchError> walk_to_folder(FolderOps& ops, UiLanguage language,
                                                                const std::filesystem::path& folder,
                                                                FolderTrust* trust);

// The identities of the folder and of every folder above it, up to the root.
IoResult<std::vector<Identity>> folders_above(FolderOps& ops, const OpenFolder& folder);

}  // namespace quendrel
