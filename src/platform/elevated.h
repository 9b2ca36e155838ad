#pragma once
// Starting this program again with administrator rights (pkexec), and the elevated side's view of
// the user who asked for it.

#include <functional>
#include <string>
#include <vector>

#include "base/result.h"

namespace quendrel {

// The text of a refused or failed elevated start, in the current language.
std::string elevated_launch_failed_text();

// Runs pkexec with this program's absolute path and `arguments`, waits for it, and gives the elevated
// program's exit code. A refused authentication or a failed start is the error text above.
Result<int> run_elevated_and_wait(const std::vector<std::string>& arguments);

// Starts the same without waiting (needs a running Qt event loop). When the start fails at once the
// error is returned; when authentication is later refused, `on_refused` runs on the UI thread with the
// error text. The elevated program reports its outcome by itself (state.json and the Reload request).
Status<std::string> start_elevated(const std::vector<std::string>& arguments,
                                   std::function<void(const std::string& error)> on_refused);

// Call first thing in an elevated run. When the process runs as root for a user (PKEXEC_UID), it
// takes that user's HOME, USER, LOGNAME and runtime folder (the XDG folder variables fall back to
// their defaults under that HOME), and from then on gives every file and folder it creates the owner
// of the folder it is created in. Returns whether it acts for another user.
bool adopt_invoking_user();

}  // namespace quendrel
