#pragma once
// What the sweeps share: the faults a case meets (a stop as by a kill, or an error number, at a call of
// a run, and a second stop at a call of the next start), which of them a case takes, and how what a
// case left is told from what it should have left.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/fake/faulty_file_ops.h"
#include "support/temp_folder.h"
#include "switcher/tree_snapshot.h"

namespace quendrel::testing {

inline constexpr int injected_errors[] = {ENOSPC, EIO, EACCES, EROFS};

// A call of the switch met by what it does: the `occurrence`-th call (from 1) of `op` on `path`, below
// the world's folder. Only the switch's own thread changes anything, so a call that changes or flushes
// is met the same in every run, whatever the thread beside it (the edit check) did meanwhile.
struct MatchedCall {
    FileOp op;
    std::filesystem::path path;
    std::size_t occurrence = 1;
};

// A stop (error 0) or a failure with `error` at call `call` of the switch, none at call 0; then, when
// `recovery_stop` is not 0, a stop at that call of the next start.
struct Fault {
    std::size_t call = 0;
    int error = 0;
    std::size_t recovery_stop = 0;
    std::optional<MatchedCall> match;  // instead of `call`
};

// QUENDREL_SWEEP_CASE="<call>:<errno, 0 for a stop>[:<call of the next start>]" runs that one case
// of each scenario, to reproduce a violation.
inline std::optional<Fault> one_case() {
    const char* value = std::getenv("QUENDREL_SWEEP_CASE");
    if (!value) return std::nullopt;
    Fault fault;
    char* rest = nullptr;
    fault.call = std::strtoul(value, &rest, 10);
    if (*rest == ':') fault.error = static_cast<int>(std::strtol(rest + 1, &rest, 10));
    if (*rest == ':') fault.recovery_stop = std::strtoul(rest + 1, &rest, 10);
    return fault;
}

inline bool full_sweep() {
    const char* value = std::getenv("QUENDREL_FULL_SWEEP");
    return value && std::string(value) == "1";
}

inline std::string op_name(FileOp op) {
    static const char* const names[] = {
        "EntryInfo",      "ResolvedInfo", "ResolveLinks", "ListFolder",        "ReadFile",   "ReadBlocks",
        "WriteFile",      "WriteUnflushedFile", "CopyFile", "CopyToNewFile",   "Rename",     "Exchange",
        "RemoveFile",     "RemoveEmptyFolder", "MakeFolder", "MakeLink",       "ReadLink",   "MakeFifo",
        "MakeSocketNode", "MakeEmptyFile", "SetMode",     "SyncFolder",        "SyncFileSystem", "OpenFolder",
        "OpenFile",       "FolderInfo",   "SetOwner",     "SameBytes",         "FileInfo",   "ListedWriters"};
    return names[static_cast<std::size_t>(op)];
}

inline std::string describe(const Fault& fault) {
    std::string text = fault.error ? std::string(strerrorname_np(fault.error)) : std::string("stop");
    if (fault.match)
        text += " at " + op_name(fault.match->op) + " #" + std::to_string(fault.match->occurrence) + " of " +
                fault.match->path.string();
    else text += " at call " + std::to_string(fault.call);
    if (fault.recovery_stop) text += ", stop at call " + std::to_string(fault.recovery_stop) + " of the next start";
    return text;
}

inline bool named_in(const std::vector<std::string>& notes, const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    return std::ranges::any_of(notes, [&](const std::string& note) { return note.find(name) != std::string::npos; });
}

inline std::string shortened(const std::string& text, std::size_t length = 60) {
    std::string flat = text;
    std::ranges::replace(flat, '\n', '|');
    return flat.size() > length ? flat.substr(0, length) + "..." : flat;
}

// The entry a message would name for `path`, which `want` lacks: the outermost folder around it that
// `want` lacks too, or itself.
inline std::string first_extra(const TreeSnapshot& want, const std::string& path) {
    std::filesystem::path prefix;
    for (const auto& part : std::filesystem::path(path)) {
        prefix /= part;
        if (!want.contains(prefix.string())) return prefix.string();
    }
    return path;
}

inline bool in_managed_folder(const std::string& path) { return path.starts_with(".quendrel"); }

// How `have` differs from `want`: an entry missing or different, or one more that no note names. With
// `backups_optional`, what the managed folder lacks is not missed: a switch that was undone made no backup.
inline std::vector<std::string> differences(const TreeSnapshot& want, const TreeSnapshot& have,
                                            const std::vector<std::string>& notes, bool backups_optional = false) {
    std::vector<std::string> found;
    for (const auto& [path, entry] : want) {
        const auto there = have.find(path);
        if (there == have.end() && backups_optional && in_managed_folder(path)) continue;
        if (there == have.end()) found.push_back(path + " missing");
        else if (there->second != entry) found.push_back(path + " holds \"" + shortened(there->second) + "\"");
    }
    for (const auto& [path, entry] : have) {
        if (!want.contains(path) && !named_in(notes, first_extra(want, path)))
            found.push_back(path + " left, no message names it");
    }
    return found;
}

// The calls of the next start at which a second stop comes: every one in the full sweep, else its
// first, middle and last.
inline std::vector<std::size_t> recovery_stops(std::size_t count) {
    if (count == 0) return {};
    if (full_sweep()) {
        std::vector<std::size_t> all;
        for (std::size_t call = 1; call <= count; ++call) all.push_back(call);
        return all;
    }
    const std::set<std::size_t> some{1, (count + 1) / 2, count};
    return {some.begin(), some.end()};
}

// Stops or fails (with `error`, when not 0) the `left`-th call from now on that `match` describes, a
// call below `root`. A failure is tied to the call itself, not to the count, which a thread beside the
// switch may take first.
inline void fault_at_match(FaultyFileOps& ops, const std::filesystem::path& root, const MatchedCall& match,
                           std::size_t left, int error) {
    const std::filesystem::path path = root / match.path;
    ops.before_matching(match.op, path, [&ops, root, match, left, error, path] {
        if (left > 1) {
            fault_at_match(ops, root, match, left - 1, error);
        } else if (error == 0) {
            ops.stop_at(1);
        } else {
            ops.fail_matching(match.op, path, error);
            ops.before_matching(match.op, path, [&ops] { ops.clear_faults(); });  // the next like it goes through
        }
    });
}

// Readies `ops` for the fault: at its call by count, or at the call it describes below `root`.
inline void arm(FaultyFileOps& ops, const std::filesystem::path& root, const Fault& fault) {
    if (fault.call && fault.error) ops.fail_call(fault.call, fault.error);
    if (fault.call && !fault.error) ops.stop_at(fault.call);
    if (fault.match) fault_at_match(ops, root, *fault.match, fault.match->occurrence, fault.error);
}

// Every call of a switch of `calls` calls, counted, and one after the last: the full sweep.
inline std::vector<Fault> every_call(std::size_t calls) {
    std::vector<Fault> points;
    for (std::size_t call = 1; call <= calls + 1; ++call) points.push_back({call, 0, 0, std::nullopt});
    return points;
}

// The calls of a switch's `log` that change or flush something, each as what it does, below `root`
// relative to it; elsewhere (the runtime folder) as they are, the same in every case.
inline std::vector<MatchedCall> changes_in(const std::vector<FileOpCall>& log, const std::filesystem::path& root) {
    std::vector<MatchedCall> changes;
    std::map<std::pair<FileOp, std::filesystem::path>, std::size_t> seen;
    for (const FileOpCall& call : log) {
        if (!changes_or_flushes(call.op)) continue;
        const bool below = call.path.string().starts_with(root.string() + "/");
        const std::filesystem::path path = below ? call.path.lexically_relative(root) : call.path;
        changes.push_back({call.op, path, ++seen[{call.op, path}]});
    }
    return changes;
}

// Whether the call moves an entry of the program's folder: where a switch puts a version in place.
inline bool moves_live(const MatchedCall& call) {
    const bool moves = call.op == FileOp::Rename || call.op == FileOp::Exchange;
    return moves && *call.path.begin() == std::filesystem::path("app");
}

// The sample: the calls of a switch's `log` that change or flush something, each met by what it does,
// at a fixed stride and the last; and every one that moves an entry of the program's folder.
inline std::vector<Fault> sampled_changes(const std::vector<FileOpCall>& log, const std::filesystem::path& root) {
    const std::vector<MatchedCall> changes = changes_in(log, root);
    const std::size_t stride = std::max<std::size_t>(1, changes.size() / 12);
    std::vector<Fault> points;
    for (std::size_t index = 0; index < changes.size(); ++index) {
        if (index % stride == 0 || index + 1 == changes.size() || moves_live(changes[index]))
            points.push_back({0, 0, 0, changes[index]});
    }
    return points;
}

// Fails the test with each problem a case of `scenario` found where `fault` met the call `where`,
// counted in `violations`, and shows what its runs said.
inline void report_problems(const char* scenario, const Fault& fault, const std::string& where,
                            const std::vector<std::string>& problems, const std::vector<std::string>& notes,
                            std::size_t& violations) {
    for (const auto& found : problems) {
        ++violations;
        ADD_FAILURE() << "violation " << scenario << ", " << describe(fault) << " (" << where << "): " << found;
    }
    if (problems.empty()) return;
    for (const auto& note : notes) std::cout << "  said: " << shortened(note, 400) << "\n";
}

// Readies the sweep's process, once: no display (the boxes are the scripted ones), a runtime folder of
// its own, and a second thread, which keeps the removal after a switch in this process, where its
// calls are counted and failed, instead of in a forked child.
inline void prepare_sweep_process() {
    static const bool prepared = [] {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("QUENDREL_BOX_ANSWER");
        static const TempFolder runtime;
        ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        std::thread([] {
            for (;;) ::pause();
        }).detach();
        return true;
    }();
    (void)prepared;
}

}  // namespace quendrel::testing
