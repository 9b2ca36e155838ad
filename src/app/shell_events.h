#pragma once
// What the tray, the hotkeys and other instances ask of the running application. The callbacks
// only post; the work runs on the UI thread after the current handler.

#include <cstdint>
#include <string>

#include "platform/global_hotkeys.h"
#include "platform/instance_events.h"
#include "platform/tray_icon.h"

namespace quendrel {

void on_menu_event(const std::string& id);
void on_menu_item(const std::string& id);
void on_tray_icon_event(TrayIconEvent event);

void on_hotkey_event(std::uint32_t id, HotkeyState state);
void on_hotkey_pressed(std::uint32_t id);

void on_instance_event(InstanceEvent event);

}  // namespace quendrel
