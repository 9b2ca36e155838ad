#pragma once
// What the shell's benchmarks look for on their desktop: the tray icon, the settings window, and
// the close request a window manager sends when the user clicks a window's close button.

#include <string>

#include "e2e/desktop.h"

namespace quendrel::testing {

inline bool icon_in_tray(const Desktop& desktop) {
    const Finished panel = desktop.x_tool("xdotool", {"search", "--name", "^panel$"});
    if (panel.exit_code != 0) return false;
    const QString id = QString::fromStdString(panel.out).split('\n').first();
    return desktop.x_tool("xwininfo", {"-tree", "-id", id}).out.find("(\"quendrel\" \"quendrel\")") !=
           std::string::npos;
}

// The visible settings window's id, or nothing.
inline std::string visible_window(const Desktop& desktop) {
    const Finished found = desktop.x_tool("xdotool", {"search", "--onlyvisible", "--name", "^Quendrel$"});
    return found.exit_code == 0 ? found.out.substr(0, found.out.find('\n')) : std::string();
}

inline void close_window(const Desktop& desktop, const std::string& window) {
    const char* script = R"(
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
d = x.XOpenDisplay(None)
e = Event()
e.xclient.type = 33
e.xclient.window = int(sys.argv[1])
e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, int(sys.argv[1]), 0, 0, ctypes.byref(e))
x.XFlush(d)
)";
    desktop.x_tool("python3", {"-c", script, QString::fromStdString(window)});
}

}  // namespace quendrel::testing
