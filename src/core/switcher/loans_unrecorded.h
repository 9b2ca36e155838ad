#pragma once
// Write permission a switch may have lent with no record left of it. A switch lends the owner's write
// bit to read-only folders it works in and records each loan in its journal alone, where a start after
// a crash finds it and gives it back. A journal that cannot be read gives nothing back, and the disk
// does not say which writable folder was read-only before: so the folders a switch could have lent to
// are named for the user to check, and none is changed.

#include <filesystem>
#include <string>
#include <vector>

#include "base/ui_language.h"
#include "platform/core_context.h"
#include "switcher/stranded_originals.h"

namespace quendrel {

// The folders of `targets` that a switch lends to (the target's folder, a folder target live or moved
// into the managed folder as one of its helpers) and that may be lent now: the running user
// owns them and may write them, as lending leaves them. A folder read-only now needs nothing. Each
// once, in order; what is not there, or cannot be looked at, is left out.
std::vector<std::filesystem::path> folders_maybe_lent(const CoreContext& core,
                                                      const std::vector<LookedAtTarget>& targets);

// The sentence that names `folders` and asks the user to check their permissions, with a space before
// it; empty where there are none.
std::string maybe_lent_text(UiLanguage language, const std::vector<std::filesystem::path>& folders);

}  // namespace quendrel
