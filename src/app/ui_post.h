#pragma once
// Work for the UI thread from anywhere: a posted closure runs after the current handler returns.

#include <functional>

class QObject;

namespace quendrel {

// Makes `receiver` (an object living on the UI thread) the target of posts; nullptr stops posting.
void set_ui_post_receiver(QObject* receiver);

// Runs `work` on the UI thread later; dropped when no receiver exists yet. Never blocks.
void post_to_ui(std::function<void()> work);

// The same, after at least `delay_ms`: for work that found the application state busy.
void post_to_ui_later(int delay_ms, std::function<void()> work);

// Asks the event loop to end.
void quit_event_loop();

}  // namespace quendrel
