#pragma once
// Write permission that a switch takes for the moment on folders the running user owns but has made
// read-only, and gives back afterwards: the target's folder and the managed folder, which the switch
// writes in, a folder target itself, which needs write permission to be moved into another folder,
// and the copy of a read-only folder that is moved into place, which is read-only again as soon as
// it is there. The journal lists them, so that a start after a crash or a failed clearing lends them
// again to go on with the switch, and gives them back. Each folder is found among the held folders
// and the places its plan names, as entry_identity.h tells it (an inode number is used again once its
// folder is gone), and changed through its own descriptor; lending and giving back only ever add or
// take the owner's write bit, whatever a journal says, and only on a folder whose mode is still the
// one lending found or gave it.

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

// Adds the owner's write bit again to each lent folder that is read-only as lending found it, wherever
// it is now (see give_back_write): a start that finishes or undoes a switch works in its folders as the
// switch did, whatever was given back before. Answers one line for each folder that could not be
// looked at or changed.
std::vector<std::string> lend_write_again(const WriteLoans& loans, const std::vector<ItemPlan>& plans, bool placed,
                                          const TargetFolders& folders);

// Takes the owner's write bit from each lent folder again, wherever it is now: at its former place or
// at another place of the plans (a folder target moved into the managed folder). A folder that is
// gone, or whose place holds another entry now, is left alone. Once the switch is `placed`, the
// copies in place lose the write permission too where they still have it; otherwise they are gone or
// the undo took it. Answers one line for each folder not made read-only again: the journal then
// stays, so that the next start tries again.
std::vector<std::string> give_back_write(const WriteLoans& loans, const std::vector<ItemPlan>& plans, bool placed,
                                         const TargetFolders& folders);

// The folders of a placed switch that still have the write permission it lent: what its clearing, cut
// short, left so. Looks only; what cannot be looked at is not named.
std::vector<std::filesystem::path> still_writable(const WriteLoans& loans, const std::vector<ItemPlan>& plans,
                                                  const TargetFolders& folders);

// The copy of a read-only folder that the plan has just put live is read-only again, as its source
// is, before anything else happens: it had write permission of its own only to be moved between
// folders. Nothing for any other plan.
Status<SwitchError> make_placed_copy_read_only(const ItemPlan& plan, const WriteLoans& loans,
                                               const TargetFolders& folders);

// For an undo that moves the copy of a read-only folder back out of place: gives the plan's copy at
// `where`, known by its recorded identity, the owner's write bit, or takes it again once it is back.
// Nothing for any other plan or entry.
IoStatus set_copy_writable(const ItemPlan& plan, const std::filesystem::path& where, bool writable,
                           const WriteLoans& loans, const TargetFolders& folders);

}  // namespace quendrel
