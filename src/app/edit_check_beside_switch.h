#pragma once
// The edit question of a switch, asked beside the staging: a second thread lists the edited live
// files of a program with a folder or many targets from the moment the switch starts (a few files
// are listed when the question is due), and the question comes once every item is staged and
// before any is put in place. Cancel stops the switch, which then removes what it staged.

#include <functional>
#include <future>
#include <string>
#include <vector>

#include "model/records.h"
#include "platform/core_context.h"
#include "platform/message_boxes.h"
#include "switcher/edit_detection.h"
#include "switcher/switch_records.h"
#include "switcher/switch_session.h"

namespace quendrel {

struct EditQuestion {
    // Shows the question and answers Yes, No or Cancel.
    std::function<BoxAnswer(const std::string& question)> ask;
    // What the stopped switch says when the answer was not Yes or No.
    std::function<std::string()> cancelled_text;
};

class EditCheckBesideSwitch {
public:
    // Starts listing the edited live files of `program` for the session's switch, with its fingerprint
    // records. The switch must not change `programs` or `state` before its hook runs; the hook may
    // change `state`.
    EditCheckBesideSwitch(const SwitchSession& session, const std::vector<Program>& programs, State& state,
                          Id program);
    // Waits for the listing, so that no thread outlives its switch, however the switch ended.
    ~EditCheckBesideSwitch();
    EditCheckBesideSwitch(const EditCheckBesideSwitch&) = delete;
    EditCheckBesideSwitch& operator=(const EditCheckBesideSwitch&) = delete;

    // The switch's hook: waits for the list and, when something was edited, asks. Yes copies the
    // edits back into the active set's files (their fingerprints go into the state, which is saved)
    // and answers those files, so the switch stages them again (what copying back has to tell is in
    // copy_back_notes, whether the switch succeeds or not); No goes on; anything else stops the
    // switch with the cancelled text, and so does a request to end the process that the switch holds
    // back before or while it asks. Valid while this object lives.
    BeforePlacing before_placing(EditQuestion question);

    // Whether the user cancelled the switch.
    bool cancelled() const { return cancelled_; }
    // Where copying back kept a set's own file, for the user to hear with the switch's outcome.
    const std::vector<std::string>& copy_back_notes() const { return copy_back_notes_; }

private:
    const CoreContext& core_;
    State& state_;
    std::future<std::vector<ChangedFile>> changed_;
    bool cancelled_ = false;
    std::vector<std::string> copy_back_notes_;
};

}  // namespace quendrel
