#pragma once

#include "base/ui_language.h"
#include "model/records.h"
#include "platform/core_context.h"

namespace quendrel {

// German or English as configured, else by the session's language.
UiLanguage ui_language_of(Language setting);

// From now on the run's texts are made in the configured language: those worded through `core`, Qt's
// own and the boxes' among them, which read `core` at each text.
void apply_language_setting(const CoreContext& core, Language setting);

}  // namespace quendrel
