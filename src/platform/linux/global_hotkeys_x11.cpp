/*
 * Global hotkeys are not offered here: every call returns no object.
 */
#include "platform/global_hotkeys.h"

namespace quendrel {

std::unique_ptr<GlobalHotkeys> create_global_hotkeys(GlobalHotkeys::Callback) { return nullptr; }

}  // namespace quendrel
