#pragma once
// What the tray, the hotkeys and other instances ask of the running application. The callbacks
// only post; the work runs on the UI thread after the current handler.

#include <cstdint>
#include <string>

#include "app/app_context.h"
#include "platform/global_hotkeys.h"
#include "platform/instance_events.h"
#include "platform/tray_icon.h"

namespace quendrel {

void on_menu_event(AppContext& context, const std::string& id);
void on_menu_item(AppContext& context, const std::string& id);
void on_tray_icon_event(AppContext& context, TrayIconEvent event);

void on_hotkey_event(AppContext& context, std::uint32_t id, HotkeyState state);
void on_hotkey_pressed(AppContext& context, std::uint32_t id);

void on_instance_event(AppContext& context, InstanceEvent event);

}  // namespace quendrel
