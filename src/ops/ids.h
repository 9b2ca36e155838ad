#pragma once
// New ids for programs, targets and sets come from one counter, the last id handed out. It only
// grows, so no id is ever 0 or handed out twice; when it would wrap, no id is handed out.

#include <vector>

#include "model/records.h"
#include "base/result.h"

namespace quendrel {

// `count` new ids, in order, with `next_id` raised to the last; on failure `next_id` is unchanged.
Result<std::vector<Id>> take_ids(Id& next_id, std::size_t count);

}  // namespace quendrel
