#include "app/app.h"

#include "platform/termination.h"

namespace quendrel {

App::App(const std::string& program, SettingsWindowControl& window)
    : toolkit_(program, termination_notice()), context_{state_, window, posts_, pickers_} {}

}  // namespace quendrel
