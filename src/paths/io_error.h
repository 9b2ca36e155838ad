#pragma once
// How a failed file operation is worded for the user.

#include <string>

#include "platform/file_ops.h"

namespace quendrel {

// The system's own description: its message for the error number, then " (os error N)".
std::string system_error_text(IoError error);

// "in use", "Not found." and "Access denied" in the user's language; the system's description otherwise.
std::string io_error_text(IoError error);

// Failures that administrator rights might overcome.
bool is_access_denied(IoError error);

}  // namespace quendrel
