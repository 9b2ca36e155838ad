#pragma once
// What a copy-back killed on its way left in a set's folder, cleared by the next run as the record in
// the data folder tells it (copy_back_record.h): the live copy is removed, the set's own file that the
// swap had put aside is kept where it was to be kept, and nothing else is touched.

#include <string>
#include <vector>

#include "platform/core_context.h"

namespace quendrel {

// What was done or could not be done, worded for the user; nothing when no record was left or its
// helper was simply removed. A record whose helper could not be cleared stays for the next run.
std::vector<std::string> settle_interrupted_copy_back(const CoreContext& core);

}  // namespace quendrel
