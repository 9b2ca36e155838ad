#pragma once
// Work for the UI thread from anywhere: a posted closure runs after the current handler returns.

#include <QObject>
#include <functional>

namespace quendrel {

// How soon work that found the application state busy comes back.
constexpr int busy_retry_ms = 20;

// The target of the tray application's posts. Made on the UI thread; what is still posted when it
// goes is dropped.
class UiPost {
public:
    UiPost() = default;
    UiPost(const UiPost&) = delete;
    UiPost& operator=(const UiPost&) = delete;

    // Runs `work` on the UI thread later. Never blocks; any thread may post.
    void post(std::function<void()> work);
    // The same, after at least `delay_ms`: for work that found the application state busy.
    void post_later(int delay_ms, std::function<void()> work);
    // Asks the event loop to end.
    void quit_event_loop();

private:
    QObject receiver_;
};

}  // namespace quendrel
