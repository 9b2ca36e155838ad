#pragma once
// The two requests another process can send to the running instance: show the settings window, or
// reload state.json. Each is a FIFO in the runtime folder; sending writes one byte, and the listener
// drains all bytes on each wake, so several requests before a wake count once.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "base/result.h"

namespace quendrel {

enum class InstanceEvent : std::uint8_t { Show = 0, Reload = 1 };

// Fails (with a text for stderr or a log, never shown) when no instance listens for the event.
Status<std::string> signal_instance_event(const std::filesystem::path& runtime_folder, InstanceEvent event);

// Both channels, open: from then on a request is taken and waits in its channel until a listener
// reads it, so an instance that is still starting up loses none.
class InstanceEventChannels {
public:
    static Result<InstanceEventChannels> open(const std::filesystem::path& runtime_folder);
    InstanceEventChannels(InstanceEventChannels&& other) noexcept;
    InstanceEventChannels& operator=(InstanceEventChannels&& other) noexcept;
    ~InstanceEventChannels();

    int show() const { return show_; }
    int reload() const { return reload_; }

private:
    InstanceEventChannels(int show, int reload) : show_(show), reload_(reload) {}
    int show_ = -1;
    int reload_ = -1;
};

// Owns both channels and a waiter thread that calls `on_event` on that thread (the caller posts to
// the UI thread from there). When both events are pending after a wake, Show comes before Reload.
// Destroying the listener stops and joins the thread; the tray instance keeps it for its whole life.
class InstanceEventListener {
public:
    using Callback = std::function<void(InstanceEvent)>;

    static Result<std::unique_ptr<InstanceEventListener>> start(const std::filesystem::path& runtime_folder,
                                                                Callback on_event);
    // On channels opened earlier: what was sent since comes at once.
    static Result<std::unique_ptr<InstanceEventListener>> start(InstanceEventChannels channels, Callback on_event);
    virtual ~InstanceEventListener() = default;
};

}  // namespace quendrel
