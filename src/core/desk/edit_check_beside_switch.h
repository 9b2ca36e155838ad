#pragma once
// The edit question of a switch, asked beside the staging: a second thread lists the edited live
// files of a program with a folder or many targets from the moment the switch starts (a few files
// are listed when the question is due), and the question comes once every item is staged and
// before any is put in place. Cancel stops the switch, which then removes what it staged.

#include <future>
#include <string>
#include <vector>

#include "desk/switch_questions.h"
#include "model/records.h"
#include "platform/core_context.h"
#include "switcher/copy_back.h"
#include "switcher/edit_detection.h"
#include "switcher/switch_records.h"
#include "switcher/switch_session.h"

namespace quendrel {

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
    // copy_back_notes, whether the switch succeeds or not); No goes on and answers the targets whose
    // edits are dropped; anything else stops the switch as cancelled (questions.cancelled_text()), and
    // so does a request to end the process that the switch holds back before or while it asks. Valid
    // while this object and `questions` live.
    BeforePlacing before_placing(SwitchQuestions& questions);

    // Where copying back kept a set's own file, for the user to hear with the switch's outcome.
    const std::vector<std::string>& copy_back_notes() const { return copy_back_notes_; }

private:
    const CoreContext& core_;
    State& state_;
    std::future<std::vector<ChangedFile>> changed_;
    std::vector<std::string> copy_back_notes_;
};

// The targets of the edited live files.
std::vector<Id> targets_of(const std::vector<ChangedFile>& changed);

// The edit question about the program's live files: asked, unless the process is to end (Cancel).
BoxAnswer ask_unless_ending(SwitchQuestions& questions, const CoreContext& core,
                            const std::vector<ChangedFile>& changed);

// Yes to the edit question: the edits go into the set's files and their fingerprints into the
// state, which is saved; the switch matters more than those fingerprints, so a failed save stops
// nothing. What copying back has to tell, or why it stopped.
Result<CopyBackNotes, std::string> keep_edits(const CoreContext& core, State& state,
                                              const std::vector<ChangedFile>& changed);

}  // namespace quendrel
