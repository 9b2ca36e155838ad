#pragma once
// The settings window's native hooks, as an event filter on its toolkit window: a callback on every
// activation, closing that only hides the window, and the key reader of a hotkey recording, which
// takes the keys before any control of the window sees them.

#include <QObject>
#include <QWindow>
#include <functional>

#include "win/captured_key.h"

namespace quendrel {

class WindowHooks : public QObject {
    Q_OBJECT

public:
    enum class CaptureState { Idle, Capturing, Delivered };

    // The hooks of `window`, installed on first use; they go with the window.
    static WindowHooks& of(QWindow& window);

    // Runs each time the window becomes the active window.
    void set_activation_callback(std::function<void()> callback) { activated_ = std::move(callback); }
    // Closing hides the window at once, then this runs.
    void set_close_callback(std::function<void()> callback) { close_requested_ = std::move(callback); }

    // Reads the keys of a recording, with the keyboard grabbed: modifiers alone pass on, a key without
    // modifier is swallowed, and the first combination, Escape, Backspace or Delete goes to `deliver`;
    // its key's release is swallowed too. Losing activation while waiting delivers Cancel.
    void start_capture(std::function<void(CapturedKey)> deliver);
    // Stops reading keys and lets the keyboard go; nothing is delivered.
    void end_capture();
    CaptureState capture_state() const { return capture_state_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowHooks(QWindow& window);

    bool key_pressed(const QKeyEvent& event);
    bool key_released(const QKeyEvent& event);
    bool is_last_key(const QKeyEvent& event) const;
    void deactivated();

    QWindow& window_;
    std::function<void()> activated_;
    std::function<void()> close_requested_;
    std::function<void(CapturedKey)> deliver_;
    CaptureState capture_state_ = CaptureState::Idle;
    bool keyboard_grabbed_ = false;
    int last_key_ = 0;
    quint32 last_scan_code_ = 0;
};

}  // namespace quendrel
