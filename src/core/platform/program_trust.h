#pragma once
// Whether root alone can change the program that a run with administrator rights would start: its
// file, the libraries it loads and every folder on the way to them. Anyone else who could change one
// of them would have root run what they put there.

#include <filesystem>
#include <optional>
#include <vector>

#include "base/result.h"

namespace quendrel {

// Why the program may not be started with administrator rights.
struct ProgramTrustFault {
    enum class Kind {
        Replaced,         // the file that runs now is no longer at `path`
        OthersCanChange,  // someone other than root can change `path`
        Unchecked,        // `path` could not be looked at: `error` says why
    };
    Kind kind = Kind::Unchecked;
    std::filesystem::path path;
    int error = 0;

    bool operator==(const ProgramTrustFault&) const = default;
};

// The first of `files`, or of the folders passed on the way from "/" to them (links followed, the
// folders holding the links counted), that someone other than root can change: not owned by root,
// writable by its group or by others, or with an ACL entry other than its owner's that grants write.
// Nothing when root alone can change them all.
std::optional<ProgramTrustFault> others_can_change(const std::vector<std::filesystem::path>& files);

// The path of the file that runs now, for pkexec to start: only when that path still names it, and
// when root alone can change it, every library this process has loaded and the program's display
// library beside its core library. Otherwise the first fault found.
Result<std::filesystem::path, ProgramTrustFault> program_root_alone_can_change();

}  // namespace quendrel
