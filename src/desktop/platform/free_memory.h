#pragma once
// Gives the memory the process freed back to the system, where the allocator keeps it for reuse
// otherwise: the tray instance lives for the whole session and its window is built only now and then.

namespace quendrel {

void return_free_memory();

}  // namespace quendrel
