/*
 * Builds the App from the core's services: its toolkit with the termination notice, its file
 * pickers, and the context its handlers share.
 */
#include "app/app.h"

#include "platform/termination.h"

namespace quendrel {

App::App(const CoreContext& core, const std::string& program, SettingsWindowControl& window, MessageBoxes& boxes)
    : toolkit_(core, program, termination_notice()),
      pickers_(core),
      context_{core, state_, window, posts_, pickers_, boxes, elevated_starter_} {}

}  // namespace quendrel
