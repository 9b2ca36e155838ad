#pragma once
// Where stopping or acting at a call of a run makes a difference: a call that only looks changes
// nothing, so the state before it is the state before the call ahead of it.

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

#include "platform/fake/faulty_file_ops.h"

namespace quendrel::testing {

// The calls (counted from 1) before which the files may be other than before the call ahead: the
// first call, and each call after one that changes or flushes something.
inline std::vector<std::size_t> telling_calls(const std::vector<FileOpCall>& calls) {
    const auto only_looks = [](FileOp op) {
        switch (op) {
        case FileOp::EntryInfo: case FileOp::ResolvedInfo: case FileOp::ResolveLinks: case FileOp::ListFolder:
        case FileOp::ReadFile: case FileOp::ReadBlocks: case FileOp::ReadLink: case FileOp::OpenFolder:
        case FileOp::SameBytes: case FileOp::FileInfo: case FileOp::OpenFile: case FileOp::FolderInfo:
            return true;
        default:
            return false;
        }
    };
    std::vector<std::size_t> telling{1};
    for (std::size_t call = 1; call < calls.size(); ++call) {
        if (!only_looks(calls[call - 1].op)) telling.push_back(call + 1);
    }
    return telling;
}

// The cuts of FaultyFileOps::cut_power_before_change for a run: before each call that changes or
// flushes something, and after the last of them. Each leaves the files as a telling call does,
// whatever another thread looked at meanwhile.
inline std::vector<std::size_t> change_cuts(const std::vector<FileOpCall>& calls) {
    const auto changes =
        std::ranges::count_if(calls, [](const FileOpCall& call) { return changes_or_flushes(call.op); });
    std::vector<std::size_t> cuts(static_cast<std::size_t>(changes) + 1);
    std::iota(cuts.begin(), cuts.end(), std::size_t{1});
    return cuts;
}

}  // namespace quendrel::testing
