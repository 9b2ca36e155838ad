#include "platform/display.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/linux/x11_display.h"

namespace quendrel {
namespace {

std::string variable_text(UiLanguage language, const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::string(name) + ": " + bilingual(language, "nicht gesetzt", "not set");
    }
    return std::string(name) + ": " + value;
}

// A compositor listens on a socket: the name itself when it is a path, else in the runtime folder.
bool wayland_reachable() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name == nullptr || *name == '\0') return false;
    std::string path = name;
    if (path.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || *runtime == '\0') return false;
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    if (path.size() >= sizeof(address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

// The platform QT_QPA_PLATFORM names first, without its options ("xcb" of "xcb:option;wayland").
std::string_view chosen_platform() {
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    const std::string_view platforms = chosen ? chosen : "";
    return platforms.substr(0, platforms.find_first_of(";:"));
}

// Platforms that draw where nobody can see: a box there would wait for an answer for good.
bool invisible(std::string_view platform) { return platform == "offscreen" || platform == "minimal"; }

bool reachable(UiLanguage language, std::string_view platform) {
    if (platform.starts_with("xcb")) return x11_display_reachable(language);
    if (platform.starts_with("wayland")) return wayland_reachable();
    // Other platforms that need no server (vnc, eglfs, ...) are the user's explicit choice.
    if (!platform.empty()) return !invisible(platform);
    return wayland_reachable() || x11_display_reachable(language);
}

}  // namespace

std::optional<std::string> display_unreachable_reason(UiLanguage language) {
    const std::string_view platform = chosen_platform();
    if (reachable(language, platform)) return std::nullopt;
    if (invisible(platform)) {
        return bilingual(language, "keine Anzeige erreichbar (QT_QPA_PLATFORM: ",
                         "no display can be reached (QT_QPA_PLATFORM: ") +
               std::string(platform) + bilingual(language, " zeigt nichts an).", " shows nothing on any screen).");
    }
    const std::string variables =
        " (" + variable_text(language, "DISPLAY") + "; " + variable_text(language, "WAYLAND_DISPLAY") + ").";
    return bilingual(language, "keine Anzeige erreichbar", "no display can be reached") + variables;
}

}  // namespace quendrel
