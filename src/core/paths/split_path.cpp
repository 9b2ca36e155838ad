/*
 * Splits a path text at its last slash into a head, held as reference-counted SharedText, and a
 * tail, held as CompactText. SharedFolders hands a path the previous path's head text when both
 * share a folder, so a run of paths in one folder shares one head allocation. PathPieces compares
 * two texts piece by piece, as their joined bytes would compare, without joining them.
 * SplitPath::split answers the folder and name from the two pieces, as split_last_name answers
 * them for the whole text.
 */
#include "paths/split_path.h"

#include <algorithm>

namespace quendrel {
namespace {

// The head keeps its slash: "/a/b" gives 3 and "b" gives 0.
std::size_t tail_start(std::string_view text) {
    const std::size_t slash = text.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// An empty head allocates no shared text.
SharedText head_text(std::string_view head) { return head.empty() ? SharedText() : SharedText(head); }

}  // namespace

void PathPieces::append_to(std::string& text) const {
    text += head;
    text += tail;
}

std::strong_ordering PathPieces::operator<=>(const PathPieces& other) const {
    // Paths split alike (the same folder's shared text) differ in their tails only.
    if (head.data() == other.head.data() && head.size() == other.head.size()) return tail.compare(other.tail) <=> 0;
    std::string_view a[] = {head, tail}, b[] = {other.head, other.tail};
    std::size_t i = 0, j = 0;
    while (true) {
        while (i < 2 && a[i].empty()) ++i;
        while (j < 2 && b[j].empty()) ++j;
        // The side whose pieces run out first is the smaller; both running out means the texts are
        // equal.
        if (i == 2 || j == 2) return (i == 2 ? 0 : 1) <=> (j == 2 ? 0 : 1);
        // Compares only the length both current pieces have, then consumes it on both sides, so
        // piece boundaries need not line up. Example: "/a/"+"b" against ""+"/a/bc" matches 3
        // bytes, then "b" against "b", then the left runs out and is smaller.
        const std::size_t alike = std::min(a[i].size(), b[j].size());
        if (const int order = a[i].substr(0, alike).compare(b[j].substr(0, alike)); order != 0) return order <=> 0;
        a[i].remove_prefix(alike);
        b[j].remove_prefix(alike);
    }
}

SplitPath::SplitPath(std::string_view text)
    : head_(head_text(text.substr(0, tail_start(text)))), tail_(text.substr(tail_start(text))) {}

std::string SplitPath::text() const {
    std::string joined;
    // Reserving the joined size lets the two appends allocate once.
    joined.reserve(size());
    append_to(joined);
    return joined;
}

void SplitPath::append_to(std::string& text) const {
    text += head();
    text += tail_.view();
}

PathSplit SplitPath::split() const {
    // Trailing slashes are not part of the name: the text's last name lies in the head.
    const std::string_view tail = tail_.view();
    // With an empty tail the whole text is the head, so split_last_name on it gives the text's
    // answer.
    if (tail.empty()) return split_last_name(head());
    std::string_view folder = head();
    while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
    // A head made only of slashes, as in "//x", leaves the root "/".
    if (folder.empty() && !head().empty()) folder = head().substr(0, 1);  // "/"
    // "." and ".." give a folder but no name, as in split_last_name.
    const bool named = tail != "." && tail != "..";
    return PathSplit{folder, named ? tail : std::string_view()};
}

bool SplitPath::operator==(std::string_view text) const {
    // The size check makes the tail comparison cover exactly the rest of the text.
    return text.size() == size() && text.starts_with(head()) && text.substr(head().size()) == tail_.view();
}

SplitPath SharedFolders::split(std::string_view text) {
    const std::size_t start = tail_start(text);
    const std::string_view head = text.substr(0, start);
    // A text with no slash has no head to share.
    if (head.empty()) return SplitPath(text);
    // Only a change of folder allocates: "/a/x", "/a/y", "/b/z" make two head texts, the first two
    // paths sharing one.
    if (last_.view() != head) last_ = SharedText(head);
    return SplitPath(last_, text.substr(start));
}

}  // namespace quendrel
