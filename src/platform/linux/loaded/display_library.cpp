#include "platform/display_library.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "base/language_flag.h"
#include "platform/executable.h"

namespace quendrel {
namespace {

// One attempt per process: a library that failed to load fails the same way again.
struct Loading {
    DisplayLibrary* library = nullptr;
    std::string error;
};

// Beside the program in the build, in the installed library folder otherwise. Found by its full path,
// not through the program's library path, which a dlopen interposed by a sanitizer runtime ignores.
std::string library_path() {
    const auto program = executable_path();
    if (!program) return display_library_file;
    const std::filesystem::path folder = program->parent_path();
    const std::filesystem::path installed = folder / QUENDREL_LIBRARY_FROM_PROGRAM / display_library_file;
    std::error_code ignored;
    return std::filesystem::exists(installed, ignored) ? installed.native() : (folder / display_library_file).native();
}

Loading load() {
    // Kept loaded for good: the toolkit's process-wide objects live until the program ends.
    void* handle = ::dlopen(library_path().c_str(), RTLD_NOW | RTLD_LOCAL);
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
