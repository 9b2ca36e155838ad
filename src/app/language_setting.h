#pragma once

#include "model/records.h"

namespace quendrel {

// Sets the language flag: German or English as configured, else by the session's language.
void apply_language_setting(Language language);

}  // namespace quendrel
