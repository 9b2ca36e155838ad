#include "platform/display_library.h"

#include <dlfcn.h>
#include <link.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>


namespace quendrel {
namespace {

// Beside the core library, wherever both were built or installed. Opened by its full path, not
// through a library path, which a dlopen interposed by a sanitizer runtime ignores.
std::string library_path() {
    Dl_info core{};
    if (::dladdr(reinterpret_cast<const void*>(&display_library), &core) == 0 || core.dli_fname == nullptr) {
        return display_library_file;
    }
    return (std::filesystem::path(core.dli_fname).parent_path() / display_library_file).native();
}

// The path the process holds the library under, if it does: asked without opening anything, so that a
// run that never loaded it leaves no trace of looking.
std::optional<std::string> held_library() {
    std::optional<std::string> held;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            if (info->dlpi_name == nullptr || std::filesystem::path(info->dlpi_name).filename() != display_library_file) {
                return 0;
            }
            static_cast<std::optional<std::string>*>(found)->emplace(info->dlpi_name);
            return 1;
        },
        &held);
    return held;
}

// The library's entry, or why not in the loader's own words.
Result<const DisplayLibrary*> entry_of(void* handle) {
    const auto failed = [](const char* reason) {
        return Result<const DisplayLibrary*>::failure(reason != nullptr ? reason : display_library_file);
    };
    if (handle == nullptr) return failed(::dlerror());
    auto* entry = reinterpret_cast<DisplayLibraryEntry*>(::dlsym(handle, display_library_entry));
    if (entry == nullptr) return failed(::dlerror());
    return entry();
}

}  // namespace

// Never closed: the toolkit's process-wide objects live until the program ends. Opening it again
// finds the loaded one; a library that failed to load fails the same way again.
Result<const DisplayLibrary*> display_library(UiLanguage language) {
    auto library = entry_of(::dlopen(library_path().c_str(), RTLD_NOW | RTLD_LOCAL));
    if (library) return library;
    return Result<const DisplayLibrary*>::failure(bilingual(language,
                                                            "Die Bibliothek f\u00fcr die Anzeige fehlt oder ist "
                                                            "besch\u00e4digt: ",
                                                            "The display library is missing or damaged: ") +
                                                  library.error());
}

const DisplayLibrary* loaded_display_library() {
    const auto held = held_library();
    if (!held) return nullptr;
    void* handle = ::dlopen(held->c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (handle == nullptr) return nullptr;
    const auto library = entry_of(handle);
    ::dlclose(handle);  // only the count this call added: the library stays
    return library ? library.value() : nullptr;
}

}  // namespace quendrel
