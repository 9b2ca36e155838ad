#pragma once
// A path text held as its folder part and its last name. A switch of many targets holds two paths per
// target, and the targets lie in few folders: paths split by one SharedFolders share the text of
// their folder part, and a name of up to 23 bytes takes no room beyond the path itself.

#include <compare>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "paths/compact_text.h"
#include "paths/path_parts.h"
#include "paths/shared_text.h"

namespace quendrel {

// A path's text viewed in two pieces, one after the other: a SplitPath's, or a whole text (no head).
// Compares as the joined texts compare.
struct PathPieces {
    std::string_view head;
    std::string_view tail;

    std::size_t size() const { return head.size() + tail.size(); }
    void append_to(std::string& text) const;
    std::strong_ordering operator<=>(const PathPieces& other) const;
    bool operator==(const PathPieces& other) const { return (*this <=> other) == 0; }
};

class SplitPath {
public:
    SplitPath() = default;
    // Implicit, like the text it holds: any path text splits, and joins back to exactly that text.
    SplitPath(std::string_view text);
    SplitPath(const std::string& text) : SplitPath(std::string_view(text)) {}
    SplitPath(const char* text) : SplitPath(std::string_view(text)) {}
    SplitPath(const std::filesystem::path& path) : SplitPath(std::string_view(path.native())) {}

    // Up to and with the last "/" (empty when there is none), and what follows it.
    PathPieces pieces() const { return {head(), tail_.view()}; }
    std::string text() const;
    void append_to(std::string& text) const;
    std::size_t size() const { return head().size() + tail_.view().size(); }
    bool empty() const { return size() == 0; }

    // The folder and name as split_last_name answers them for the text, viewing this path: valid while
    // it lives unmoved.
    PathSplit split() const;

    bool operator==(const SplitPath& other) const { return pieces() == other.pieces(); }
    bool operator==(std::string_view text) const;
    bool operator==(const std::string& text) const { return *this == std::string_view(text); }
    bool operator==(const char* text) const { return *this == std::string_view(text); }

private:
    friend class SharedFolders;
    SplitPath(SharedText head, std::string_view tail) : head_(std::move(head)), tail_(tail) {}
    std::string_view head() const { return head_.view(); }

    SharedText head_;
    CompactText tail_;
};

// Splits paths, giving each the folder part of the path split before it when the two are the same:
// paths split in their order share one text per run of paths in one folder.
class SharedFolders {
public:
    SplitPath split(std::string_view text);

private:
    SharedText last_;
};

}  // namespace quendrel
