#pragma once
// The window's own options and links, activating the shown set, and the hotkey editor's Remove and
// Cancel. Boxes belong to `parent`, the settings window.

#include <string>

#include "app/app_context.h"
#include "platform/message_boxes.h"

namespace quendrel {

void activate_shown_set(AppContext& context, const BoxParent& parent);
void clear_hotkey(AppContext& context, const BoxParent& parent);
void cancel_hotkey_capture(AppContext& context);
void autostart_toggled(AppContext& context, bool enable, const BoxParent& parent);
void language_selected(AppContext& context, int index, const BoxParent& parent);
// The desktop opens the document; what it does not open is told in a box afterwards.
void open_help(AppContext& context);
void open_license(AppContext& context);
void open_third_party_licenses(AppContext& context);
// Opens the About view in the open window.
void show_about_dialog(AppContext& context);
void close_about(AppContext& context);

// Only addresses that start with "https://" (exactly so) are opened; anything else is dropped.
bool is_https_address(const std::string& url);
void open_url(AppContext& context, const std::string& url);

}  // namespace quendrel
