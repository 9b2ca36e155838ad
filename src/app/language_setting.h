#pragma once

#include "base/ui_language.h"
#include "model/records.h"
#include "platform/core_context.h"

namespace quendrel {

// German or English as configured, else by the session's language.
UiLanguage ui_language_of(Language setting);

// From now on the run's texts are made in the configured language: those worded through `core`, and
// Qt's own and the display side's, which still follow the process-wide flag.
void apply_language_setting(const CoreContext& core, Language setting);

}  // namespace quendrel
