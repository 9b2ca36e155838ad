#pragma once
// Work for the UI thread from anywhere: a posted closure runs after the current handler returns.

#include <QObject>
#include <functional>

namespace quendrel {

// Makes `receiver` (an object living on the UI thread) the target of posts; nullptr stops posting.
void set_ui_post_receiver(QObject* receiver);

// The receiver of the tray application's posts for one scope; posts are dropped once it is gone.
class UiPostTarget {
public:
    UiPostTarget() { set_ui_post_receiver(&receiver_); }
    ~UiPostTarget() { set_ui_post_receiver(nullptr); }
    UiPostTarget(const UiPostTarget&) = delete;
    UiPostTarget& operator=(const UiPostTarget&) = delete;

    QObject& receiver() { return receiver_; }

private:
    QObject receiver_;
};

// How soon work that found the application state busy comes back.
constexpr int busy_retry_ms = 20;

// Runs `work` on the UI thread later; dropped when no receiver exists yet. Never blocks.
void post_to_ui(std::function<void()> work);

// The same, after at least `delay_ms`: for work that found the application state busy.
void post_to_ui_later(int delay_ms, std::function<void()> work);

// Asks the event loop to end.
void quit_event_loop();

}  // namespace quendrel
