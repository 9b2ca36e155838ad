#pragma once
// Ids of programs, targets and sets come from one counter, `next_id`: the last id handed out. Ids are
// never 0 and never handed out twice, so the counter never wraps.

#include <string>

#include "base/result.h"
#include "base/ui_language.h"
#include "model/records.h"

namespace quendrel {

// The next id (next_id + 1), stored back into `next_id`. Once the counter holds the highest id there is
// none left: the error says so in `language` and `next_id` stays as it was.
Result<Id> take_next_id(UiLanguage language, Id& next_id);

}  // namespace quendrel
