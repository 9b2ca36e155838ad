/*
 * Returns memory freed on the heap to the operating system, through glibc's malloc_trim.
 */
#include "platform/free_memory.h"

#include <malloc.h>

namespace quendrel {

void return_free_memory() { ::malloc_trim(0); }

}  // namespace quendrel
