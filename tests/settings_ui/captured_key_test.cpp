/*
 * Checks, case by case, how decide_key_press reads a key, its modifiers and its scan code while a
 * shortcut is being recorded. Each case gives the expected action and, for Deliver, the expected
 * CapturedKey. The suite is built from one table and named through testing::case_name.
 */
#include "win/captured_key.h"

#include <gtest/gtest.h>

#include "settings_ui/key_combination.h"
#include "support/case_name.h"

namespace quendrel {
namespace {

using Action = KeyPressDecision::Action;
using Kind = CapturedKey::Kind;

// One row of the table: captured matters only when action is Deliver, so the Ignore and PassOn
// rows leave it as {}.
struct KeyCase {
    std::string name;
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 scan_code;
    Action action;
    CapturedKey captured;
};

using testing::combination;

class DecideKeyPressTest : public ::testing::TestWithParam<KeyCase> {};

// The parameter is taken by reference, so each case reads its own row of the Values list below.
TEST_P(DecideKeyPressTest, ReadsTheKeyAsTheRecordingDoes) {
    const KeyCase& c = GetParam();
    const KeyPressDecision decision = decide_key_press(c.key, c.modifiers, c.scan_code);
    EXPECT_EQ(decision.action, c.action);
    // The captured key is compared only for Deliver, since the other actions carry nothing to
    // compare.
    if (c.action == Action::Deliver) {
        EXPECT_EQ(decision.captured, c.captured);
    }
}

// No modifier at all: with it, Escape becomes Kind::Cancel, while with Ctrl it is delivered as the
// combination "Esc".
const Qt::KeyboardModifiers none = Qt::NoModifier;

// The four flags of combination follow the case names as Ctrl, Alt, Shift, Super; for example,
// CtrlShiftK expects (true, false, true, false). AltGr counts as no modifier, so Key_7 with it is
// ignored like a key alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecideKeyPressTest,
    ::testing::Values(
        KeyCase{"CtrlShiftK", Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, 0, Action::Deliver,
                combination("K", true, false, true, false)},
        KeyCase{"SuperDigit", Qt::Key_5, Qt::MetaModifier, 0, Action::Deliver, combination("5", false, false, false, true)},
        KeyCase{"AltSuperF3", Qt::Key_F3, Qt::AltModifier | Qt::MetaModifier, 0, Action::Deliver,
                combination("F3", false, true, false, true)},
        KeyCase{"CtrlF24", Qt::Key_F24, Qt::ControlModifier, 0, Action::Deliver, combination("F24", true, false, false, false)},
        KeyCase{"CtrlKeypad5", Qt::Key_5, Qt::ControlModifier | Qt::KeypadModifier, 0, Action::Deliver,
                combination("Num5", true, false, false, false)},
        KeyCase{"CtrlKeypadWithoutNumLock", Qt::Key_Clear, Qt::ControlModifier | Qt::KeypadModifier, 84, Action::Deliver,
                combination("Clear", true, false, false, false)},
        KeyCase{"ShiftedNumberRow", Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, 10, Action::Deliver,
                combination("1", true, false, true, false)},
        KeyCase{"ShiftedZeroOfTheNumberRow", Qt::Key_ParenRight, Qt::ShiftModifier, 19, Action::Deliver,
                combination("0", false, false, true, false)},
        KeyCase{"CtrlSpaceIsOutsideTheTable", Qt::Key_Space, Qt::ControlModifier, 65, Action::Deliver,
                combination("Space", true, false, false, false)},
        KeyCase{"CtrlEscapeIsACombination", Qt::Key_Escape, Qt::ControlModifier, 9, Action::Deliver,
                combination("Esc", true, false, false, false)},
        KeyCase{"ShiftDeleteIsACombination", Qt::Key_Delete, Qt::ShiftModifier, 119, Action::Deliver,
                combination("Delete", false, false, true, false)},
        KeyCase{"EscapeCancels", Qt::Key_Escape, none, 9, Action::Deliver, CapturedKey{Kind::Cancel}},
        KeyCase{"BackspaceClears", Qt::Key_Backspace, none, 22, Action::Deliver, CapturedKey{Kind::Clear}},
        KeyCase{"DeleteClears", Qt::Key_Delete, none, 119, Action::Deliver, CapturedKey{Kind::Clear}},
        KeyCase{"KeyAloneIsIgnored", Qt::Key_Q, none, 24, Action::Ignore, {}},
        KeyCase{"F10AloneIsIgnored", Qt::Key_F10, none, 76, Action::Ignore, {}},
        KeyCase{"ModifierPassesOn", Qt::Key_Control, Qt::ControlModifier, 37, Action::PassOn, {}},
        KeyCase{"SuperPassesOn", Qt::Key_Super_L, Qt::MetaModifier, 133, Action::PassOn, {}},
        KeyCase{"AltGrIsNoModifier", Qt::Key_7, Qt::GroupSwitchModifier, 0, Action::Ignore, {}}),
    testing::case_name);

}  // namespace
}  // namespace quendrel
