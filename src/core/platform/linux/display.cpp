#include "platform/display.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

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

// The platforms QT_QPA_PLATFORM names, in the order Qt tries them, without their options ("xcb" of
// "xcb:option;wayland").
std::vector<std::string_view> chosen_platforms() {
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    std::string_view rest = chosen ? chosen : "";
    std::vector<std::string_view> platforms;
    while (!rest.empty()) {
        const std::string_view entry = rest.substr(0, rest.find(';'));
        rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
        const std::string_view name = entry.substr(0, entry.find(':'));
        if (!name.empty()) platforms.push_back(name);
    }
    return platforms;
}

// No X server is named: nothing to ask.
bool x11_reachable(const X11ServerCheck& x11_server_answers) {
    const char* name = std::getenv("DISPLAY");
    return name != nullptr && *name != '\0' && x11_server_answers();
}

bool desktop_platform(std::string_view platform) { return platform == "xcb" || platform.starts_with("wayland"); }

bool server_answers(std::string_view platform, const X11ServerCheck& x11_server_answers) {
    return platform == "xcb" ? x11_reachable(x11_server_answers) : wayland_reachable();
}

std::string no_server_text(UiLanguage language) {
    const std::string variables =
        " (" + variable_text(language, "DISPLAY") + "; " + variable_text(language, "WAYLAND_DISPLAY") + ").";
    return bilingual(language, "keine Anzeige erreichbar", "no display can be reached") + variables;
}

std::string off_desktop_text(UiLanguage language, std::string_view platform) {
    const std::string name(platform);
    return bilingual(language,
                     "keine Anzeige erreichbar (QT_QPA_PLATFORM: " + name +
                         " zeigt nicht auf dem Desktop an; xcb oder wayland verwenden).",
                     "no display can be reached (QT_QPA_PLATFORM: " + name +
                         " does not show on the desktop; use xcb or wayland).");
}

}  // namespace

// Qt takes the first platform of the list that starts. Only xcb and wayland reach the desktop a user
// sits at, and only while their server answers; every other platform draws offscreen, into a frame
// buffer or for a VNC client, or aborts the process where its device is missing.
std::optional<std::string> display_unreachable_reason(UiLanguage language, const X11ServerCheck& x11_server_answers) {
    const std::vector<std::string_view> platforms = chosen_platforms();
    if (platforms.empty()) {
        if (wayland_reachable() || x11_reachable(x11_server_answers)) return std::nullopt;
        return no_server_text(language);
    }
    for (std::string_view platform : platforms) {
        if (!desktop_platform(platform)) return off_desktop_text(language, platform);
        if (server_answers(platform, x11_server_answers)) return std::nullopt;
    }
    return no_server_text(language);
}

}  // namespace quendrel
