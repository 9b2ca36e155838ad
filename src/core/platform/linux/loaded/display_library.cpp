#include "platform/display_library.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "base/output_line.h"

namespace quendrel {
namespace {

// Beside the core library, wherever both were built or installed. Opened by its full path, not
// through a library path, which a dlopen interposed by a sanitizer runtime ignores.
std::string library_path() {
    Dl_info core{};
    if (::dladdr(reinterpret_cast<const void*>(&library_path), &core) == 0 || core.dli_fname == nullptr) {
        return display_library_file;
    }
    return (std::filesystem::path(core.dli_fname).parent_path() / display_library_file).native();
}

// Why the library at `path` did not load: missing when no file is there, else the loader's `reason`
// (a damaged file, one this user may not read, or a library it needs that is not installed).
std::string why_not_loaded(UiLanguage language, const std::string& path, const std::string& reason) {
    struct stat found {};
    if (std::filesystem::path(path).is_absolute() && ::stat(path.c_str(), &found) != 0 &&
        (errno == ENOENT || errno == ENOTDIR)) {
        return bilingual(language, "Die Bibliothek f\u00fcr die Anzeige fehlt: ", "The display library is missing: ") +
               path;
    }
    return bilingual(language, "Die Bibliothek f\u00fcr die Anzeige kann nicht geladen werden: ",
                     "The display library cannot be loaded: ") +
           reason;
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

// Never closed: the toolkit's process-wide objects live until the program ends. A library that failed
// to load fails the same way again.
Result<const DisplayLibrary*> LoadedDisplay::load(UiLanguage language) {
    if (library_ != nullptr) return library_;
    const std::string path = library_path();
    auto library = entry_of(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!library) return Result<const DisplayLibrary*>::failure(why_not_loaded(language, path, library.error()));
    library_ = library.value();
    return library_;
}

bool LoadedDisplay::x11_display_reachable(UiLanguage language) {
    const auto library = load(language);
    if (!library) {
        write_line(stderr, library.error());
        return false;
    }
    return library.value()->x11_display_reachable();
}

}  // namespace quendrel
