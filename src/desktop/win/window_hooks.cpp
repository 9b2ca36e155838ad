#include "win/window_hooks.h"

#include <QFocusEvent>

namespace quendrel {

WindowHooks::WindowHooks(QWindow& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
}

WindowHooks& WindowHooks::of(QWindow& window) {
    if (auto* hooks = window.findChild<WindowHooks*>(QString(), Qt::FindDirectChildrenOnly)) return *hooks;
    return *new WindowHooks(window);
}

// While reading, the window holds the whole keyboard: a combination another program has taken as its
// hotkey then reaches the recording too, which can say so, instead of going to that program.
void WindowHooks::start_capture(std::function<void(CapturedKey)> deliver) {
    deliver_ = std::move(deliver);
    capture_state_ = CaptureState::Capturing;
    if (!keyboard_grabbed_) keyboard_grabbed_ = window_.setKeyboardGrabEnabled(true);
}

void WindowHooks::end_capture() {
    capture_state_ = CaptureState::Idle;
    if (keyboard_grabbed_) window_.setKeyboardGrabEnabled(false);
    keyboard_grabbed_ = false;
}

bool WindowHooks::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_) return false;
    switch (event->type()) {
        case QEvent::KeyPress: return key_pressed(static_cast<const QKeyEvent&>(*event));
        case QEvent::KeyRelease: return key_released(static_cast<const QKeyEvent&>(*event));
        case QEvent::FocusIn:
            if (activated_) activated_();
            return false;
        case QEvent::FocusOut:
            deactivated();
            return false;
        case QEvent::Close:
            event->ignore();
            window_.hide();
            if (close_requested_) close_requested_();
            return true;
        default: return false;
    }
}

bool WindowHooks::key_pressed(const QKeyEvent& event) {
    if (capture_state_ != CaptureState::Capturing) return false;
    const KeyPressDecision decision = decide_key_press(event.key(), event.modifiers(), event.nativeScanCode());
    if (decision.action == KeyPressDecision::Action::PassOn) return false;
    last_key_ = event.key();
    last_scan_code_ = event.nativeScanCode();
    if (decision.action == KeyPressDecision::Action::Deliver) {
        capture_state_ = CaptureState::Delivered;
        if (deliver_) deliver_(decision.captured);
    }
    return true;
}

bool WindowHooks::key_released(const QKeyEvent& event) {
    if (capture_state_ == CaptureState::Idle || is_modifier_key(event.key())) return false;
    // The release of the delivered key ends the reading; a repeat's release is not the real one.
    if (capture_state_ == CaptureState::Delivered && is_last_key(event) && !event.isAutoRepeat()) {
        end_capture();
    }
    return true;
}

// The same physical key, even when a modifier released first changed the symbol it reports.
bool WindowHooks::is_last_key(const QKeyEvent& event) const {
    if (last_scan_code_ != 0) return event.nativeScanCode() == last_scan_code_;
    return event.key() == last_key_;
}

void WindowHooks::deactivated() {
    const CaptureState before = capture_state_;
    end_capture();
    if (before == CaptureState::Capturing && deliver_) deliver_(CapturedKey{CapturedKey::Kind::Cancel});
}

}  // namespace quendrel
