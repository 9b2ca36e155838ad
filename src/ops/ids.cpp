/*
 * Hands out a run of new ids from a counter that holds the last id given, or none when the run
 * would pass Id's largest value.
 */
#include "ops/ids.h"

#include <limits>

#include "base/language_flag.h"

namespace quendrel {

Result<std::vector<Id>> take_ids(Id& next_id, std::size_t count) {
    // The subtraction cannot wrap: with next_id 5 and a maximum of 7, count 2 gives 6 and 7, and
    // count 3 fails.
    if (count > std::numeric_limits<Id>::max() - next_id) {
        return Result<std::vector<Id>>::failure(
            bilingual("Keine freie Kennung mehr: config.json hat die höchste mögliche Kennung erreicht.",
                      "No free id left: config.json has reached the highest possible id."));
    }
    std::vector<Id> ids;
    for (std::size_t i = 0; i < count; ++i) ids.push_back(++next_id);
    return ids;
}

}  // namespace quendrel
