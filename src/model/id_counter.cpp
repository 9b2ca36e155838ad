/*
 * Hands out ids by counting up one counter.
 */
#include "model/id_counter.h"

#include <limits>

#include "base/language_flag.h"

namespace quendrel {

Result<Id> take_next_id(Id& next_id) {
    // At the largest Id the counter is left unchanged and a failure is returned, so it never wraps
    // around.
    if (next_id == std::numeric_limits<Id>::max())
        return Result<Id>::failure(bilingual(
            "Es können keine Programme, Dateien oder Configsets mehr hinzugefügt werden: alle IDs sind vergeben.",
            "No more programs, files or config sets can be added: all ids are used up."));
    // Pre-increment: a counter at 7 returns 8 and stores 8, so the counter holds the last id given
    // and 0, which active_set_of uses for no set, is never returned.
    return ++next_id;
}

}  // namespace quendrel
