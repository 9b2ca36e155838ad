#pragma once
// How the tray, the hotkeys and the settings window hand their switches to the switch desk: their
// questions are boxes, their records are the application's own with state.json read anew under the
// lock, and nothing they ask for keeps the UI thread waiting for long.

#include <chrono>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/app_state.h"
#include "app/held_records.h"
#include "desk/switch_desk.h"
#include "platform/message_boxes.h"

namespace quendrel {

// How long a switch asked for on the UI thread waits for the one before it (this process's clearing
// or another process's switch), and for another switch in one of its target folders (of another data
// folder, another user's): briefly, so the tray never freezes; then it says "Another switch is still
// running." and the user tries again.
inline constexpr std::chrono::seconds interactive_switch_lock_wait{1};

DeskSettings interactive_desk_settings();

// The edit question as a box that belongs to `parent`.
class BoxQuestions final : public SwitchQuestions {
public:
    BoxQuestions(AppContext& context, const BoxParent& parent) : context_(context), parent_(parent) {}

    BoxAnswer ask_about_edits(const std::string& question) override;
    std::string cancelled_text() override;

private:
    AppContext& context_;
    BoxParent parent_;
};

// `held` with state.json read anew: another process may have switched since it was last read. A
// state.json that cannot be read leaves the state as it was.
ReadRecords with_fresh_state(const CoreContext& core, Records held);

// The report's records become the application's.
void take_report_records(HeldRecords& records, const SwitchReport& report);
// What opening the session settled becomes the status until the outcome's own.
void take_settled_status(AppState& app, const SwitchReport& report);

}  // namespace quendrel
