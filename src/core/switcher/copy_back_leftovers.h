#pragma once
// What a copy-back killed on its way left in a set's folder, cleared by the next run as the record in
// the data folder tells it (copy_back_record.h): the live copy is removed, the set's own file that the
// swap had put aside is kept where it was to be kept, and nothing else is touched.

#include <string>
#include <vector>

#include "base/result.h"
#include "platform/core_context.h"
#include "switcher/copy_back_record.h"

namespace quendrel {

// What was done or could not be done, worded for the user; nothing when no record was left or its
// helpers were simply removed. Each copy-back whose helper could not be cleared stays listed for the
// next run.
std::vector<std::string> settle_interrupted_copy_back(const CoreContext& core);

// The copy-backs the record lists as still to be cleared, which a copy-back keeps listed beside its
// own. A record that is no record is moved aside, and `notes` says where; the worded error when it
// cannot be read or moved.
Result<CopyBackRecords, std::string> copy_backs_left(const CoreContext& core, std::vector<std::string>& notes);

}  // namespace quendrel
