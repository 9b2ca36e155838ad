#pragma once
// The program users run keeps everything that needs a display (the toolkit, the boxes, the tray and
// the settings window) in a library of its own, loaded only when a box, the tray or the window is
// needed: a command-line switch that shows nothing starts without any graphical library. The library
// and the program share the core library, and with it every piece of state.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "platform/core_context.h"
#include "platform/message_boxes.h"

namespace quendrel {

// The widget toolkit of one run, started by the display library; the library's boxes show while it
// lives. It is owned by the function that runs the program, never by a static, so it outlives every Qt
// object of the run and is gone before Qt's own process-wide objects.
class Toolkit {
public:
    virtual ~Toolkit() = default;
};

class DisplayLibrary {
public:
    virtual bool x11_display_reachable() const = 0;
    // Needs a reachable display (platform/display.h), or Qt aborts. A box open while a switch holds
    // back a request to end the process is closed (Cancel) once `termination_notice` says so: pass the
    // notice of the run's termination service (`core.termination`). Qt's own texts follow `core`'s
    // language, which outlives the toolkit.
    virtual std::unique_ptr<Toolkit> start_toolkit(const CoreContext& core, const std::string& program,
                                                   int termination_notice) const = 0;
    // A box of the library's toolkit (platform/message_boxes.h), or its text on stderr while none runs.
    virtual BoxAnswer show_box(UiLanguage language, const BoxParent& parent, BoxLevel level, BoxButtons buttons,
                               const std::string& text) const = 0;
    // The tray application of the process that holds the instance lock in `runtime_folder` (or could
    // not take it, for the reason in `instance_error`), run to its end. It works with the program's own
    // `core` and shows the program's own `boxes`.
    virtual int run_tray(const CoreContext& core, MessageBoxes& boxes, const std::string& argv0,
                         const std::filesystem::path& runtime_folder,
                         const std::optional<std::string>& instance_error) const = 0;

protected:
    // Never deleted through this interface: the library's one instance is a constant that lasts.
    ~DisplayLibrary() = default;
};

// The library's file name, found beside the core library, and the C function it offers itself
// through.
inline constexpr const char* display_library_file = "libquendrel_display.so";
inline constexpr const char* display_library_entry = "quendrel_display_library";
using DisplayLibraryEntry = const DisplayLibrary*();

// The display library of one run, held by the entry point that made this object and handed down to
// what shows boxes, the tray or the window. It loads the library at the first call that needs it and
// keeps it until the process ends; asking what is loaded looks at nothing else.
class LoadedDisplay {
public:
    LoadedDisplay() = default;
    // A library the process linked rather than loaded (the display library's own tests).
    explicit LoadedDisplay(const DisplayLibrary& linked) : library_(&linked) {}
    LoadedDisplay(const LoadedDisplay&) = delete;
    LoadedDisplay& operator=(const LoadedDisplay&) = delete;

    // The library, loaded now unless it was before; why not when it cannot be loaded, worded in
    // `language` (a later call tries again).
    Result<const DisplayLibrary*> load(UiLanguage language);
    // The library once loaded, else nullptr.
    const DisplayLibrary* loaded() const { return library_; }

    // Whether the X server DISPLAY names answers, asked of the library, loading it. Why it cannot be
    // loaded goes to stderr, in `language`.
    bool x11_display_reachable(UiLanguage language);

private:
    const DisplayLibrary* library_ = nullptr;
};

}  // namespace quendrel
