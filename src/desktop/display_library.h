#pragma once
// The display library's one instance: the program finds this C function with dlsym
// (platform/display_library.h); the library's own tests, which link it rather than load it, call it.

#include "platform/display_library.h"

extern "C" __attribute__((visibility("default"))) const quendrel::DisplayLibrary* quendrel_display_library();
