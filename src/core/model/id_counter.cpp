/*
 * Hands out ids by bumping the counter in place. At the type's highest value it fails with a
 * message in the user's language instead, so the counter never wraps round to 0.
 */
#include "model/id_counter.h"

#include <limits>

#include "base/ui_language.h"

namespace quendrel {

Result<Id> take_next_id(UiLanguage language, Id& next_id) {
    if (next_id == std::numeric_limits<Id>::max())
        return Result<Id>::failure(bilingual(
            language,
            "Es können keine Programme, Dateien oder Configsets mehr hinzugefügt werden: alle IDs sind vergeben.",
            "No more programs, files or config sets can be added: all ids are used up."));
    return ++next_id;
}

}  // namespace quendrel
