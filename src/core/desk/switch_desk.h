#pragma once
// The one road of every switch. The tray, the hotkeys, the settings window and the command line hand
// the desk their activations and their program changes that switch files, and it runs each the same
// way: it waits for the clearing of the switch before, opens the switch session with the lock wait its
// caller chose, reads the records anew under the lock, asks about edited live files, activates or
// changes, records the outcome, hands the clearing over and answers a report (switch_report.h).
// Questions go through the SwitchQuestions its caller supplies.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "desk/clearing_after_switch.h"
#include "desk/switch_questions.h"
#include "desk/switch_report.h"
#include "ops/change_program.h"
#include "platform/core_context.h"
#include "switcher/switch_session.h"

namespace quendrel {

// Where the removal after a switch runs: on a thread of the desk, so the caller answers at once (the
// tray), or in the report, for the caller to run once it has answered (the command line).
enum class ClearingAfter { OnThread, InReport };

struct DeskSettings {
    // How long a switch waits for the one before it, this process's clearing among it, and each time
    // for another that works in its target folders (settling an interrupted one too), before it is
    // refused as busy.
    std::chrono::milliseconds lock_wait;
    ClearingAfter clearing = ClearingAfter::OnThread;
    // An elevated run: how it reads its sources and the one program it may settle a journal of.
    std::optional<ElevatedScope> elevated;
};

// Reads the records under the switch lock. Texts for the user (a data file set aside) go to `found`.
using ReadRecords = std::function<Result<Records>(std::vector<std::string>& found)>;

struct SetChoice {
    Id program = 0;
    Id set = 0;
};
// Which set of which program to put in place, chosen in the records as they are under the lock; why
// none, worded for the user.
using ChooseSet = std::function<Result<SetChoice>(const std::vector<Program>& programs)>;

struct ActivationRequest {
    ReadRecords read;
    ChooseSet choose;
    bool ask_about_edits = true;  // false: switch without asking and without keeping the edits
};

// A change of one program, planned in the records as they are under the lock.
struct ProgramChangePlan {
    Id program = 0;
    // Put back to their originals first; the edit question, asked before anything changes, is about
    // their edits.
    std::vector<Id> restore;
    ProgramChange change;
    // What else the records take once the program is changed (the program removed, say).
    std::function<void(Records&)> then;
};
// Plans the change, or says why not; may take ids from the records' counter, which the desk keeps
// only when the change is made.
using PlanChange = std::function<Result<ProgramChangePlan>(Records& records)>;

struct ChangeRequest {
    ReadRecords read;
    PlanChange plan;
};

class SwitchDesk {
public:
    // `core` outlives the desk.
    SwitchDesk(const CoreContext& core, DeskSettings settings) : core_(core), settings_(std::move(settings)) {}
    SwitchDesk(const SwitchDesk&) = delete;
    SwitchDesk& operator=(const SwitchDesk&) = delete;

    // The edit question comes beside the staging: once every item is staged, before any is placed.
    SwitchReport activate(const ActivationRequest& request, SwitchQuestions& questions);
    // The edit question comes before anything changes. The change writes config.json and state.json.
    SwitchReport change(const ChangeRequest& request, SwitchQuestions& questions);

    // Only what opening a session settles: what an interrupted switch left (SwitchSession::open), for
    // a start that reads the records itself afterwards. The report names what was settled, or why it
    // could not be; with a switch of this desk running, that switch's session has settled it already.
    SwitchReport settle();

    // Returns once no removal after a switch runs any more.
    void wait_for_clearing() { clearing_.wait(); }

private:
    struct Opened;
    // The session with the caller's lock wait once the clearing before is done; nothing when the
    // report says why not.
    std::optional<SwitchSession> open_session(SwitchReport& report);
    Opened open(const ReadRecords& read, SwitchQuestions& questions);

    const CoreContext& core_;
    const DeskSettings settings_;
    // Set while a switch of this desk runs: one asked for meanwhile (from a box's event loop) would
    // wait for the lock that its own process holds.
    bool busy_ = false;
    // Declared last: its thread ends before anything else of the desk goes.
    ClearingAfterSwitch clearing_;
};

// The failure texts of a state.json and a config.json in `data_folder` that could not be written.
std::string state_save_failure_text(UiLanguage language, const std::filesystem::path& data_folder, IoError error);
std::string config_save_failure_text(UiLanguage language, const std::filesystem::path& data_folder, IoError error);

}  // namespace quendrel
