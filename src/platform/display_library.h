#pragma once
// The program users run keeps everything that needs a display (the toolkit, the boxes, the tray and
// the settings window) in a library of its own, loaded only when a box, the tray or the window is
// needed: a command-line switch that shows nothing starts without any graphical library.
//
// The library holds its own copy of the program's code and state, so nothing crosses between the two
// but what this interface passes. Test programs link everything in and never load it.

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

    virtual ~DisplayLibrary() = default;
    virtual bool x11_display_reachable() = 0;
    // Its boxes close when `termination_notice` (platform/termination.h) of the program's own code says so.
    virtual std::unique_ptr<Toolkit> start_toolkit(const std::string& program, int termination_notice) = 0;
    virtual MessageBoxes& message_boxes() = 0;
    // What the library makes itself (the buttons of its boxes) follows the program's language flag.
    virtual void use_language(bool english) = 0;
    // The tray application of the process that holds the instance lock in `runtime_folder` (or could
    // not take it, for the reason in `instance_error`), run to its end, with the system language until
    // the settings say otherwise. It works with the program's own `core`.
    virtual int run_tray(const CoreContext& core, const std::string& argv0, const std::filesystem::path& runtime_folder,
                         const std::optional<std::string>& instance_error) = 0;
};

// The library's file name, found beside the program or in its installed library folder, and the C
// function it offers itself through.
inline constexpr const char* display_library_file = "libquendrel_display.so";
inline constexpr const char* display_library_entry = "quendrel_display_library";
using DisplayLibraryEntry = DisplayLibrary*();

// Loaded at the first call and kept until the process ends; why not when it cannot be loaded.
Result<DisplayLibrary*> display_library();
// The library when it was loaded already, else nullptr: nothing is loaded for asking.
DisplayLibrary* loaded_display_library();

}  // namespace quendrel
