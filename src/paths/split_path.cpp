/*
 * Stores a path text as a head, which runs up to and including the last slash, and a tail, which
 * is the rest. The head sits behind a shared pointer so that paths in one folder can share one
 * copy. SharedFolders reuses its last head while consecutive texts stay in the same folder.
 */
#include "paths/split_path.h"

namespace quendrel {
namespace {

std::size_t tail_start(std::string_view text) {
    const std::size_t slash = text.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

std::shared_ptr<const std::string> head_text(std::string_view head) {
    // An empty head, as in a bare name, is stored as null.
    return head.empty() ? nullptr : std::make_shared<const std::string>(head);
}

}  // namespace

SplitPath::SplitPath(std::string_view text)
    : head_(head_text(text.substr(0, tail_start(text)))), tail_(text.substr(tail_start(text))) {}

std::string SplitPath::text() const {
    std::string joined;
    joined.reserve(size());
    append_to(joined);
    return joined;
}

void SplitPath::append_to(std::string& text) const {
    text += head();
    text += tail_;
}

bool SplitPath::operator==(std::string_view text) const {
    return text.size() == size() && text.starts_with(head()) && text.substr(head().size()) == tail_;
}

SplitPath SharedFolders::split(std::string_view text) {
    const std::size_t start = tail_start(text);
    const std::string_view head = text.substr(0, start);
    if (head.empty()) return SplitPath(text);
    // Only a change of folder allocates: "/a/x" followed by "/a/y" share one "/a/".
    if (!last_ || *last_ != head) last_ = std::make_shared<const std::string>(head);
    return SplitPath(last_, text.substr(start));
}

}  // namespace quendrel
