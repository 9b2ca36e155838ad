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

class DisplayLibrary {
public:
    // The toolkit of one run; the library's boxes show while it lives.
    class Toolkit {
    public:
        virtual ~Toolkit() = default;
    };

    virtual bool x11_display_reachable() const = 0;
    // Its boxes close when `termination_notice` (platform/termination.h) says so.
    // Qt's own texts follow `core`'s language, which outlives the toolkit.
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

// Loaded at the first call and kept until the process ends; why not when it cannot be loaded, worded
// in `language`.
Result<const DisplayLibrary*> display_library(UiLanguage language);
// The library when the process holds it already (loaded before, or linked in), else nullptr: nothing
// is loaded for asking.
const DisplayLibrary* loaded_display_library();

}  // namespace quendrel
