#include "win/captured_key.h"

#include "platform/hotkey_keys.h"

namespace quendrel {
namespace {

// X11 key codes of the number row, 1 to 9 and then 0. With Shift held the toolkit reports the
// shifted symbol (!, ", ...) instead of the digit, so the row is recognised by its position, the way
// the digit keys' codes do not depend on the layout.
constexpr quint32 number_row_first = 10;
constexpr quint32 number_row_last = 19;

HotkeyKey key_of(int qt_key, Qt::KeyboardModifiers modifiers, quint32 native_scan_code) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (const HotkeyKey key = hotkey_key_of_qt(qt_key, keypad)) return key;
    if (!keypad && native_scan_code >= number_row_first && native_scan_code <= number_row_last) {
        const quint32 digit = (native_scan_code - number_row_first + 1) % 10;
        return hotkey_key_of_qt(Qt::Key_0 + static_cast<int>(digit), false);
    }
    return 0;
}

}  // namespace

bool is_modifier_key(int qt_key) {
    switch (qt_key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R: return true;
        default: return false;
    }
}

KeyPressDecision decide_key_press(int qt_key, Qt::KeyboardModifiers modifiers, quint32 native_scan_code) {
    using Action = KeyPressDecision::Action;
    if (is_modifier_key(qt_key)) return {Action::PassOn, {}};
    CapturedKey captured;
    captured.ctrl = modifiers.testFlag(Qt::ControlModifier);
    captured.alt = modifiers.testFlag(Qt::AltModifier);
    captured.shift = modifiers.testFlag(Qt::ShiftModifier);
    captured.win = modifiers.testFlag(Qt::MetaModifier);
    if (captured.ctrl || captured.alt || captured.shift || captured.win) {
        captured.kind = CapturedKey::Kind::Combination;
        captured.key = key_of(qt_key, modifiers, native_scan_code);
        return {Action::Deliver, captured};
    }
    if (qt_key == Qt::Key_Escape) return {Action::Deliver, {CapturedKey::Kind::Cancel}};
    if (qt_key == Qt::Key_Backspace || qt_key == Qt::Key_Delete) return {Action::Deliver, {CapturedKey::Kind::Clear}};
    return {Action::Ignore, {}};
}

}  // namespace quendrel
