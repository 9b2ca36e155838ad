/*
 * Turns one key press during hotkey recording into a decision: pass a modifier key on, ignore a
 * bare key, or deliver a cancel, a clear or a modifier combination. decide_key_press reads the
 * modifier flags first and only then asks key_code_of for the key's code. key_code_of tries Qt's
 * key for letters, digits and F keys before falling back to the X11 scan code of the number row.
 */
#include "win/captured_key.h"

namespace quendrel {
namespace {

// X11 key codes of the number row, 1 to 9 and then 0. With Shift held the toolkit reports the
// shifted symbol (!, ", ...) instead of the digit, so the row is recognised by its position, the way
// the digit keys' codes do not depend on the layout.
constexpr quint32 number_row_first = 10;
constexpr quint32 number_row_last = 19;

std::uint16_t key_code_of(int qt_key, Qt::KeyboardModifiers modifiers, quint32 native_scan_code) {
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return static_cast<std::uint16_t>(0x41 + (qt_key - Qt::Key_A));
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) {
        const int digit = qt_key - Qt::Key_0;
        // The same Qt digit key means the keypad digit, 0x60 plus the digit, when the keypad flag
        // is set, and the top-row digit otherwise.
        return static_cast<std::uint16_t>(modifiers.testFlag(Qt::KeypadModifier) ? 0x60 + digit : 0x30 + digit);
    }
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) return static_cast<std::uint16_t>(0x70 + (qt_key - Qt::Key_F1));
    if (!modifiers.testFlag(Qt::KeypadModifier) && native_scan_code >= number_row_first &&
        native_scan_code <= number_row_last) {
        // Positions run 1 to 9, then 0: scan code 10 gives (0 + 1) % 10 = 1, so 0x31, and 19 gives
        // 10 % 10 = 0, so 0x30.
        const quint32 digit = (native_scan_code - number_row_first + 1) % 10;
        return static_cast<std::uint16_t>(0x30 + digit);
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
    // Any held modifier makes a combination, even when key_code_of gives 0 for the key.
    if (captured.ctrl || captured.alt || captured.shift || captured.win) {
        captured.kind = CapturedKey::Kind::Combination;
        captured.key = key_code_of(qt_key, modifiers, native_scan_code);
        return {Action::Deliver, captured};
    }
    // Reached only without modifiers, so Shift+Escape is a combination with key 0, not a cancel.
    if (qt_key == Qt::Key_Escape) return {Action::Deliver, {CapturedKey::Kind::Cancel}};
    if (qt_key == Qt::Key_Backspace || qt_key == Qt::Key_Delete) return {Action::Deliver, {CapturedKey::Kind::Clear}};
    return {Action::Ignore, {}};
}

}  // namespace quendrel
