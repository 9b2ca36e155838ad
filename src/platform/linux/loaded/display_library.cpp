#include "platform/display_library.h"

#include <dlfcn.h>

#include "base/language_flag.h"

namespace quendrel {
namespace {

// One attempt per process: a library that failed to load fails the same way again.
struct Loading {
    DisplayLibrary* library = nullptr;
    std::string error;
};

Loading load() {
    // Kept loaded for good: the toolkit's process-wide objects live until the program ends.
    void* handle = ::dlopen(display_library_file, RTLD_NOW | RTLD_LOCAL);
    const auto failed = [](const char* reason) {
        return Loading{nullptr, bilingual("Die Bibliothek f\u00fcr die Anzeige fehlt oder ist besch\u00e4digt: ",
                                          "The display library is missing or damaged: ") +
                                    (reason != nullptr ? reason : display_library_file)};
    };
    if (handle == nullptr) return failed(::dlerror());
    auto* entry = reinterpret_cast<DisplayLibraryEntry*>(::dlsym(handle, display_library_entry));
    if (entry == nullptr) return failed(::dlerror());
    return Loading{entry(), {}};
}

const Loading* attempt = nullptr;

}  // namespace

Result<DisplayLibrary*> display_library() {
    static const Loading once = load();
    attempt = &once;
    if (once.library == nullptr) return Result<DisplayLibrary*>::failure(once.error);
    return once.library;
}

DisplayLibrary* loaded_display_library() { return attempt != nullptr ? attempt->library : nullptr; }

}  // namespace quendrel
