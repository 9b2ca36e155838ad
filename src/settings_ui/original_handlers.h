#pragma once
// The Original files page: adding files and folders as originals of the selected program, removing
// one, opening and revealing one. Boxes and choosers belong to `parent`, the settings window.

#include <filesystem>

#include "app/app_state.h"
#include "platform/message_boxes.h"
#include "switcher/switch_session.h"

namespace quendrel {

void add_original_file(const BoxParent& parent);
void add_original_folder(const BoxParent& parent);
void remove_original_file(int row, const BoxParent& parent);
void open_original_file(int row);
void show_original_in_explorer(int row);

// Checks the path against everything already managed, then adds it to the selected program and saves.
Outcome add_original(AppState& app, const SwitchSession& session, const std::filesystem::path& path, TargetKind kind);

}  // namespace quendrel
