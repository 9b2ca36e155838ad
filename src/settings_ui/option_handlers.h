#pragma once
// The window's own options and links, activating the shown set, and the hotkey editor's Remove and
// Cancel. Boxes belong to `parent`, the settings window.

#include <string>

#include "platform/message_boxes.h"

namespace quendrel {

void activate_shown_set(const BoxParent& parent);
void clear_hotkey(const BoxParent& parent);
void cancel_hotkey_capture();
void autostart_toggled(bool enable, const BoxParent& parent);
void language_selected(int index, const BoxParent& parent);
// The desktop opens the document; what it does not open is told in a box afterwards.
void open_help();
void open_license();
void open_third_party_licenses();
// Opens the About view in the open window.
void show_about_dialog();
void close_about();

// Only addresses that start with "https://" (exactly so) are opened; anything else is dropped.
bool is_https_address(const std::string& url);
void open_url(const std::string& url);

}  // namespace quendrel
