/*
 * Builds a SwitchItem, setting version_live from whether an old source was recorded, and
 * wanted_is_live by comparing the old source with the text of the new one.
 */
#include "switcher/switch_records.h"

#include <utility>

#include "switcher/source_compare.h"

namespace quendrel {
namespace {

std::optional<std::string> text_of(const std::optional<SplitPath>& path) {
    return path ? std::optional(path->text()) : std::nullopt;
}

}  // namespace

// wanted_is_live reads this->new_source, the member, because the parameter has already been moved
// into it; new_source is declared before wanted_is_live, so it is initialised first.
SwitchItem::SwitchItem(SplitPath live, const std::optional<std::string>& old_source,
                       std::optional<SplitPath> new_source, Id target_id, TargetKind kind, bool reapply)
    : live(std::move(live)),
      new_source(std::move(new_source)),
      target_id(target_id),
      kind(kind),
      reapply(reapply),
      version_live(old_source.has_value()),
      wanted_is_live(same_source(old_source, text_of(this->new_source))) {}

}  // namespace quendrel
