#pragma once
// Every callback of the settings window reaches its handler queued: after the control's own
// handler has returned, so a modal box or a rebuilt list never removes the item that is running.

#include <memory>

#include "app/app_context.h"

namespace quendrel {

class SettingsWindowHost;

void connect_callbacks(AppContext& context, const std::shared_ptr<SettingsWindowHost>& host);

}  // namespace quendrel
