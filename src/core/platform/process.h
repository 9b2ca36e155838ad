#pragma once
// The running process, and whether another one still runs.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace quendrel {

std::uint32_t current_process_id();

// Whether a process of this id exists now (of any user); 0 is no process.
bool process_exists(std::uint32_t id);

// How many threads of the process with this id still run: one that has ended counts no more, even
// while it is still listed. Nothing when that cannot be read whole (no such process, say).
std::optional<std::size_t> running_threads(std::uint32_t id);

// Runs `work` in a child process that goes on after this one has ended, in a session of its own and
// with nothing of this process's terminal or output, so no one who waits for this process waits for
// it; it keeps this process's open descriptors, and with them its locks. Only while running_threads says
// this process runs a single thread: a child of more could find a lock another thread held, held for
// ever. False when no child was started; then `work` has not run.
bool run_in_detached_child(const std::function<void()>& work);

// Ends this process at once with `code`: what is buffered for its output is written, and nothing else
// is torn down. For a process whose memory a child started by run_in_detached_child shares: every
// page this one still wrote would first be copied.
[[noreturn]] void end_process_now(int code);

}  // namespace quendrel
