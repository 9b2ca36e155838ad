#pragma once
// Write permission that a switch takes for the moment on folders the running user owns but has made
// read-only, and gives back afterwards: the target's folder and the managed folder, which the switch
// writes in, a folder target itself, which needs write permission to be moved into another folder,
// and the copy of a read-only folder that is moved into place. The journal lists them, so that a start
// after a crash gives them back too. Each folder is found among the held folders and the places its
// plan names, as entry_identity.h tells it (an inode number is used again once its folder is gone),
// and changed through its own descriptor; giving back only ever takes the owner's write bit away
// again, whatever a journal says, and only from a folder whose mode is still the one lending gave it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/ui_language.h"
#include "platform/source_reader.h"
#include "switcher/switch_plan.h"
#include "switcher/switch_records.h"
#include "switcher/target_folders.h"

namespace quendrel {

struct LentWrite {
    std::filesystem::path folder;  // where it was when write permission was taken
    std::uint32_t mode = 0;        // its mode before
    std::uint64_t device = 0;      // which folder it is, wherever the switch moves it
    std::uint64_t inode = 0;
    std::int64_t born_ns = 0;      // 0 where its file system does not keep it
    bool operator==(const LentWrite&) const = default;
};

struct WriteLoans {
    std::vector<LentWrite> folders;
    // Folder targets whose new content is a copy of a read-only folder, by their live path.
    std::vector<std::filesystem::path> copies;
    bool operator==(const WriteLoans&) const = default;
};

// What the plans need lent. Changes nothing.
Result<WriteLoans, SwitchError> write_loans(const std::vector<ItemPlan>& plans, const TargetFolders& folders,
                                            SourceReader& sources);

// Adds the owner's write bit to each folder of the loans.
Status<SwitchError> lend_write(const WriteLoans& loans, const TargetFolders& folders);

// The same for the copy just made for a folder target, when the loans list it.
Status<SwitchError> lend_write_to_copy(FolderOps& ops, UiLanguage language, const ItemPlan& plan,
                                       const InFolder& copy, const WriteLoans& loans);

// Takes the owner's write bit from each lent folder again, wherever it is now: at its former place or
// at another place of the plans (a folder target moved into the managed folder). A folder that is
// gone, or whose place holds another entry now, is left alone. Once the switch is `placed`, the
// copies in place lose the write permission again; otherwise they are gone. Answers one line for each
// folder not made read-only again: the journal then stays, so that the next start tries again.
std::vector<std::string> give_back_write(const WriteLoans& loans, const std::vector<ItemPlan>& plans, bool placed,
                                         const TargetFolders& folders);

}  // namespace quendrel
