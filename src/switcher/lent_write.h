#pragma once
// Write permission that a switch takes for the moment on folders the running user owns but has made
// read-only, and gives back exactly afterwards: the target's folder and the managed folder, which the
// switch writes in, a folder target itself, which needs write permission to be moved into another
// folder, and the copy of a read-only folder that is moved into place. The journal lists them, so that
// a start after a crash gives them back too.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "switcher/switch_plan.h"
#include "switcher/switch_records.h"

namespace quendrel {

struct LentWrite {
    std::filesystem::path folder;  // where it was when write permission was taken
    std::uint32_t mode = 0;        // its mode before
    std::uint64_t device = 0;      // which folder it is, wherever the switch moves it
    std::uint64_t inode = 0;
    bool operator==(const LentWrite&) const = default;
};

struct WriteLoans {
    std::vector<LentWrite> folders;
    // Folder targets whose new content is a copy of a read-only folder, by their live path.
    std::vector<std::filesystem::path> copies;
    bool operator==(const WriteLoans&) const = default;
};

// What the plans need lent. Changes nothing.
Result<WriteLoans, SwitchError> write_loans(const std::vector<ItemPlan>& plans);

// Adds the owner's write bit to each folder of the loans.
Status<SwitchError> lend_write(const WriteLoans& loans);

// The same for the copy just made for a folder target, when the loans list it.
Status<SwitchError> lend_write_to_copy(const ItemPlan& plan, const std::filesystem::path& copy,
                                       const WriteLoans& loans);

// Gives each folder its mode back, wherever it is now: at its former path or at another path of the
// plans (a folder target moved into the managed folder). A folder that is gone, or whose place holds
// another entry now, is left alone. Once the switch is `placed`, the copies in place lose the write
// permission again; otherwise they are gone. Answers one line for each mode not given back.
std::vector<std::string> give_back_write(const WriteLoans& loans, const std::vector<ItemPlan>& plans, bool placed);

}  // namespace quendrel
