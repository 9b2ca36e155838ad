#include "platform/global_hotkeys.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <array>
#include <map>
#include <optional>
#include <set>

#include "platform/hotkey_keys.h"

// Xlib last: its macros (Bool, Status, CursorShape, ...) clash with names in Qt's headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace quendrel {
namespace {

// Xlib reports a refused grab as an asynchronous error; this catches it for one synchronous stretch.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : display_(display) {
        XSync(display_, False);
        failed = false;
        previous_ = XSetErrorHandler(&ErrorTrap::note);
    }
    ~ErrorTrap() { XSetErrorHandler(previous_); }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits for the server to answer everything sent so far; true when anything failed.
    bool any_failed() {
        XSync(display_, False);
        return failed;
    }

private:
    static int note(Display*, XErrorEvent*) {
        failed = true;
        return 0;
    }

    static inline bool failed = false;
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*);
};

// The modifier bit the keyboard map gives the key, or `fallback` when it has none.
unsigned modifier_mask(Display* display, KeySym keysym, unsigned fallback) {
    KeyCode code = XKeysymToKeycode(display, keysym);
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned mask = fallback;
    for (int modifier = 0; code != 0 && map != nullptr && modifier < 8; ++modifier)
        for (int i = 0; i < map->max_keypermod; ++i)
            if (map->modifiermap[modifier * map->max_keypermod + i] == code) mask = 1u << modifier;
    if (map != nullptr) XFreeModifiermap(map);
    return mask;
}

struct Grab {
    KeyCode keycode;
    unsigned modifiers;
};

class X11Hotkeys : public GlobalHotkeys {
public:
    X11Hotkeys(Display* display, Callback on_event)
        : display_(display),
          root_(DefaultRootWindow(display)),
          alt_(modifier_mask(display, XK_Alt_L, Mod1Mask)),
          win_(modifier_mask(display, XK_Super_L, Mod4Mask)),
          num_lock_(modifier_mask(display, XK_Num_Lock, Mod2Mask)),
          notifier_(ConnectionNumber(display), QSocketNotifier::Read),
          on_event_(std::move(on_event)) {
        // Held keys then repeat only their press, which is ignored below, instead of release-press pairs.
        XkbSetDetectableAutoRepeat(display_, True, nullptr);
        QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_, [this] { dispatch(); });
    }

    ~X11Hotkeys() override { XCloseDisplay(display_); }  // closing the connection drops its grabs

    bool grab(const HotkeyCombination& combination) override {
        const std::optional<std::uint32_t> keysym = hotkey_key_keysym(combination.key);
        KeyCode keycode = keysym ? XKeysymToKeycode(display_, *keysym) : 0;
        if (keycode == 0 || grabs_.count(combination.id) != 0) return false;
        Grab wanted{keycode, modifiers_of(combination.modifiers)};
        forget_keys_let_go();
        ErrorTrap trap(display_);
        for (unsigned locks : lock_variants())
            XGrabKey(display_, keycode, wanted.modifiers | locks, root_, False, GrabModeAsync, GrabModeAsync);
        bool refused = trap.any_failed();
        if (refused) ungrab(wanted);
        else grabs_[combination.id] = wanted;
        dispatch_later();
        return !refused;
    }

    bool release(std::uint32_t id) override {
        auto found = grabs_.find(id);
        if (found == grabs_.end()) return false;
        ungrab(found->second);
        grabs_.erase(found);
        dispatch_later();
        return true;
    }

private:
    unsigned modifiers_of(const HotkeyModifiers& held) const {
        return (held.ctrl ? ControlMask : 0) | (held.alt ? alt_ : 0) | (held.shift ? ShiftMask : 0) | (held.win ? win_ : 0);
    }

    std::array<unsigned, 4> lock_variants() const { return {0, LockMask, num_lock_, LockMask | num_lock_}; }

    void ungrab(const Grab& grab) {
        ErrorTrap trap(display_);  // parts of a refused grab were never ours; their errors mean nothing
        for (unsigned locks : lock_variants()) XUngrabKey(display_, grab.keycode, grab.modifiers | locks, root_);
        trap.any_failed();
    }

    // Events may already wait in Xlib's queue after a synchronous call, where the notifier cannot see them.
    void dispatch_later() {
        QMetaObject::invokeMethod(&notifier_, [this] { dispatch(); }, Qt::QueuedConnection);
    }

    void dispatch() {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == KeyPress || event.type == KeyRelease) handle(event.xkey);
        }
    }

    // A key that is held stays down across releasing and grabbing again (every activation registers
    // the hotkeys anew), so its repeated presses never count as new ones.
    void handle(const XKeyEvent& key) {
        const auto keycode = static_cast<KeyCode>(key.keycode);
        if (key.type == KeyRelease) {
            if (down_.erase(keycode) == 0) return;
            // A release usually comes with fewer modifiers held than the press: match it by key alone.
            for (const auto& [id, grab] : grabs_)
                if (grab.keycode == keycode) on_event_(id, HotkeyState::Released);
            return;
        }
        unsigned relevant = key.state & (ControlMask | ShiftMask | alt_ | win_);
        for (const auto& [id, grab] : grabs_) {
            if (grab.keycode != keycode || grab.modifiers != relevant) continue;
            if (down_.insert(keycode).second) on_event_(id, HotkeyState::Pressed);
            return;
        }
    }

    // A release can go to nobody while a key is not grabbed; the keyboard itself says what is still held.
    void forget_keys_let_go() {
        std::array<char, 32> held{};
        XQueryKeymap(display_, held.data());
        std::erase_if(down_, [&](KeyCode code) { return (held[code / 8] & (1 << (code % 8))) == 0; });
    }

    Display* display_;
    Window root_;
    unsigned alt_;
    unsigned win_;
    unsigned num_lock_;
    QSocketNotifier notifier_;
    Callback on_event_;
    std::map<std::uint32_t, Grab> grabs_;
    std::set<KeyCode> down_;  // keys of our hotkeys pressed and not yet released
};

}  // namespace

std::unique_ptr<GlobalHotkeys> create_global_hotkeys(GlobalHotkeys::Callback on_event) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    return std::make_unique<X11Hotkeys>(display, std::move(on_event));
}

}  // namespace quendrel
