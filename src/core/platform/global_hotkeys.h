#pragma once
// System-wide hotkeys. On X11 each combination is grabbed on the root window through a connection of
// our own, in every NumLock/CapsLock variant, so it works whatever those locks say. AltGr is not a
// modifier. Where the display is not X11 the facility does not exist.

#include <cstdint>
#include <functional>
#include <memory>

namespace quendrel {

struct HotkeyModifiers {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool win = false;
};

// A key by its number in the key table (platform/hotkey_keys.h); 0 is none.
using HotkeyKey = std::uint8_t;

// One combination: `id` is what presses report.
struct HotkeyCombination {
    std::uint32_t id = 0;
    HotkeyModifiers modifiers;
    HotkeyKey key = 0;
};

enum class HotkeyState { Pressed, Released };

class GlobalHotkeys {
public:
    // Runs on the UI thread. Holding the keys does not repeat Pressed.
    using Callback = std::function<void(std::uint32_t id, HotkeyState state)>;

    virtual ~GlobalHotkeys() = default;

    // False when the combination cannot be had: another client holds it, the key has no key code on
    // this keyboard, or the id is already grabbed here. A failed grab leaves nothing grabbed.
    virtual bool grab(const HotkeyCombination& combination) = 0;
    // False when the id is not grabbed.
    virtual bool release(std::uint32_t id) = 0;
};

// The facility for the running Qt application (a QGuiApplication must exist); nullptr when the
// display is not X11 or cannot be opened.
std::unique_ptr<GlobalHotkeys> create_global_hotkeys(GlobalHotkeys::Callback on_event);

}  // namespace quendrel
