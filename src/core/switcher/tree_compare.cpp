/*
 * Compares two source walks in lockstep: the types must match, files must have equal sizes and
 * bytes, links equal texts, and folders the same names in the same order, while FIFOs and sockets
 * match by kind alone. entries() and folders() call each other, so both walks descend and return
 * together. Any read error, a missing or device entry, or a walk that ends early becomes a
 * failure, which same_content turns into false.
 */
#include "switcher/tree_compare.h"

#include <cerrno>

#include "switcher/tree_stream.h"

namespace quendrel {
namespace {

using Same = IoResult<bool>;

class TreeComparer {
public:
    TreeComparer(FolderOps& ops, SourceWalk& a, SourceWalk& b) : ops_(ops), a_(a), b_(b) {}

    Same sources() {
        auto first_a = first_entry(a_);
        if (!first_a) return Same::failure(first_a.error());
        auto first_b = first_entry(b_);
        if (!first_b) return Same::failure(first_b.error());
        return entries(first_a.value(), first_b.value());
    }

private:
    Same entries(const SourceEntry& a, const SourceEntry& b) {
        if (a.info.type != b.info.type) return false;
        switch (a.info.type) {
        case EntryType::File:
            // Sizes are compared before anything is opened, so files of different length are never
            // read.
            if (a.info.size != b.info.size) return false;
            return files();
        case EntryType::Folder:
            return folders();
        case EntryType::Link:
            return a.link_text == b.link_text;
        case EntryType::Fifo:
        case EntryType::Socket:
            return true;
        case EntryType::Missing:
        case EntryType::Device:
            break;
        }
        // A missing or device entry ends here as ENOTSUP, and same_content reports that as a
        // difference.
        return Same::failure(IoError{ENOTSUP});
    }

    Same files() {
        auto file_a = a_.open_file();
        if (!file_a) return Same::failure(file_a.error());
        auto file_b = b_.open_file();
        if (!file_b) return Same::failure(file_b.error());
        return ops_.same_bytes(*file_a.value(), *file_b.value(), buffer_.bytes());
    }

    // The entries of the two folders just met, in the walks' one order, each pair compared as it comes.
    Same folders() {
        for (;;) {
            auto next_a = a_.next();
            if (!next_a) return Same::failure(next_a.error());
            auto next_b = b_.next();
            if (!next_b) return Same::failure(next_b.error());
            // A walk that ends inside a folder has lost its way.
            if (!next_a.value() || !next_b.value()) return Same::failure(IoError{EIO});
            const SourceEntry& a = *next_a.value();
            const SourceEntry& b = *next_b.value();
            // Either walk reaching the end of the folder decides it: the folders are equal only if
            // both end together. Example: if a has one more entry than b, b ends while a does not,
            // which gives false.
            if (a.folder_end || b.folder_end) return a.folder_end && b.folder_end;
            if (a.name != b.name) return false;
            auto same = entries(a, b);
            // Stops at the first failure or difference; otherwise it moves on to the next pair.
            if (!same || !same.value()) return same;
        }
    }

    FolderOps& ops_;
    SourceWalk& a_;
    SourceWalk& b_;
    ReadBuffer buffer_;
};

}  // namespace

bool same_content(FolderOps& ops, SourceWalk& a, SourceWalk& b) {
    const auto same = TreeComparer(ops, a, b).sources();
    // A failure and a difference both give false.
    return same.ok() && same.value();
}

}  // namespace quendrel
