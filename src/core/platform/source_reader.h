#pragma once
// Reading what a switch copies: a set's version found where its path leads, or an entry of a folder
// held open. A source is read as a walk of its entries, so that a copy and its fingerprint take them
// in one order, and so that an elevated run can have every entry read with the rights of the user it
// works for (platform/elevated.h), never with its own.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_ops.h"

namespace quendrel {

// One entry of a source as the walk meets it.
struct SourceEntry {
    EntryInfo info;           // the entry itself, never what a link leads to
    std::string name;         // its name in its folder
    std::string link_text;    // what a link says
    bool folder_end = false;  // the end of the folder entered last: nothing else is set
};

// The entries of one source in the order a fingerprint takes them (base/name_order.h): the source
// itself, then for a folder each of its entries, a folder's own entries right after it and its end
// after them. Links are read, never followed; FIFOs, sockets and devices are never opened.
class SourceWalk {
public:
    virtual ~SourceWalk() = default;
    // The next entry; nothing once the walk is through.
    virtual IoResult<std::optional<SourceEntry>> next() = 0;
    // The regular file the last entry is, opened for reading.
    virtual IoResult<FileHandle> open_file() = 0;
};
using SourceWalkHandle = std::unique_ptr<SourceWalk>;

class SourceReader {
public:
    virtual ~SourceReader() = default;
    // A walk of what `path` leads to: links on the way and at its end are followed. A missing source
    // is ENOENT.
    virtual IoResult<SourceWalkHandle> walk(const std::filesystem::path& path) = 0;
};

// Reads with this process's own rights, through `files`. The folder of the last source stays open for
// the next one: many sources share their folder.
class DirectSourceReader final : public SourceReader {
public:
    explicit DirectSourceReader(FileOps& files);
    ~DirectSourceReader() override;
    IoResult<SourceWalkHandle> walk(const std::filesystem::path& path) override;

private:
    struct HeldParent;
    FileOps& files_;
    std::unique_ptr<HeldParent> parent_;
};

// A walk of the entry `name` of `in` itself, never followed. `in` must outlive the walk.
SourceWalkHandle walk_entry(FolderOps& ops, const OpenFolder& in, const std::string& name);

}  // namespace quendrel
