#include "switcher/source_compare.h"

#include "paths/path_parts.h"

namespace quendrel {

// On the texts, without making paths of them: every item of a switch is compared.
bool same_path_by_components(std::string_view a, std::string_view b) {
    if (a == b) return true;
    return a.starts_with('/') == b.starts_with('/') && names_in(a) == names_in(b);
}

bool same_source(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b) return !a && !b;
    return same_path_by_components(*a, *b);
}

}  // namespace quendrel
