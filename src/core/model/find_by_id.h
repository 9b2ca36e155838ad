#pragma once
// Finding a program, set or target by its id.

#include <algorithm>
#include <vector>

#include "model/records.h"

namespace quendrel {

// The record with this id, or nullptr when there is none.
template <class Record>
Record* find_by_id(std::vector<Record>& records, Id id) {
    const auto found = std::ranges::find(records, id, &Record::id);
    return found == records.end() ? nullptr : &*found;
}

template <class Record>
const Record* find_by_id(const std::vector<Record>& records, Id id) {
    const auto found = std::ranges::find(records, id, &Record::id);
    return found == records.end() ? nullptr : &*found;
}

}  // namespace quendrel
