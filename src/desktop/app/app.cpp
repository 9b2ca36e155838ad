/*
 * Starts the toolkit with the core's termination notice, then the file pickers and a switch desk
 * with the interactive settings.
 */
#include "app/app.h"

#include "app/shell_desk.h"

namespace quendrel {

App::App(const CoreContext& core, const std::string& program, SettingsWindowControl& window, MessageBoxes& boxes)
    : toolkit_(core, program, core.termination.notice()),
      pickers_(core),
      desk_(core, interactive_desk_settings()),
      context_{core, state_, window, posts_, pickers_, boxes, elevated_starter_, desk_} {}

}  // namespace quendrel
