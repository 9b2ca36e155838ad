/*
 * Compares two entries by content, recursively. They must have the same type. Files must match in
 * size and then in bytes; links must have the same text. FIFOs and sockets match by type alone.
 * Folders must hold the same count of entries and the same names in sort order, then each pair is
 * compared in turn. Missing entries and devices give ENOTSUP. One read buffer serves the whole
 * recursion.
 */
#include "switcher/tree_compare.h"

#include <cerrno>
#include <string>

#include "platform/file_ops.h"
#include "base/name_order.h"

namespace quendrel {
namespace {

using Same = IoResult<bool>;

class TreeComparer {
public:
    Same entries(const OpenFolder& in_a, const std::string& a, const OpenFolder& in_b, const std::string& b) {
        auto info_a = folder_ops().entry_info(in_a, a);
        if (!info_a) return Same::failure(info_a.error());
        auto info_b = folder_ops().entry_info(in_b, b);
        if (!info_b) return Same::failure(info_b.error());
        // Different types are unequal without reading anything.
        if (info_a.value().type != info_b.value().type) return false;
        switch (info_a.value().type) {
        case EntryType::File:
            // A size mismatch settles the answer before any bytes are read.
            if (info_a.value().size != info_b.value().size) return false;
            return folder_ops().same_bytes(in_a, a, in_b, b, buffer_.bytes());
        case EntryType::Folder:
            return folders(in_a, a, in_b, b);
        case EntryType::Link:
            return links(in_a, a, in_b, b);
        case EntryType::Fifo:
        case EntryType::Socket:
            return true;
        case EntryType::Missing:
        case EntryType::Device:
            break;
        }
        return Same::failure(IoError{ENOTSUP});
    }

private:
    static Same links(const OpenFolder& in_a, const std::string& a, const OpenFolder& in_b, const std::string& b) {
        auto text_a = folder_ops().read_link(in_a, a);
        if (!text_a) return Same::failure(text_a.error());
        auto text_b = folder_ops().read_link(in_b, b);
        if (!text_b) return Same::failure(text_b.error());
        return text_a.value() == text_b.value();
    }

    Same folders(const OpenFolder& in_a, const std::string& a, const OpenFolder& in_b, const std::string& b) {
        auto folder_a = folder_ops().open_folder(in_a, a);
        if (!folder_a) return Same::failure(folder_a.error());
        auto folder_b = folder_ops().open_folder(in_b, b);
        if (!folder_b) return Same::failure(folder_b.error());
        auto names_a = folder_ops().list_folder(*folder_a.value());
        if (!names_a) return Same::failure(names_a.error());
        auto names_b = folder_ops().list_folder(*folder_b.value());
        if (!names_b) return Same::failure(names_b.error());
        // Names are compared in their UTF-8 text form, while children are opened by raw name. For
        // example, {x, y} against {y, z} has equal counts but differs at x and y, so the answer is
        // false.
        if (names_a.value().size() != names_b.value().size()) return false;
        const auto entries_a = sorted_entries(std::move(names_a.value()));
        const auto entries_b = sorted_entries(std::move(names_b.value()));
        for (std::size_t i = 0; i < entries_a.size(); ++i) {
            if (entries_a[i].text != entries_b[i].text) return false;
        }
        // No child is compared until every name matches. The loop stops at the first difference or
        // error.
        for (std::size_t i = 0; i < entries_a.size(); ++i) {
            auto same = entries(*folder_a.value(), entries_a[i].raw, *folder_b.value(), entries_b[i].raw);
            if (!same || !same.value()) return same;
        }
        return true;
    }

    ReadBuffer buffer_;
};

}  // namespace

// Any error counts as different, so a caller cannot tell an unreadable tree from one that differs.
bool same_content(const InFolder& a, const InFolder& b) {
    const auto same = TreeComparer().entries(*a.folder, a.name, *b.folder, b.name);
    return same.ok() && same.value();
}

}  // namespace quendrel
