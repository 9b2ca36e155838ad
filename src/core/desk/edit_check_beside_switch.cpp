#include "desk/edit_check_beside_switch.h"

#include <algorithm>

#include "model/find_by_id.h"
#include "model/state_file.h"
#include "switcher/copy_back.h"

namespace quendrel {
namespace {

// A few files are listed in less time than a thread takes to start. A process that never ran a
// second thread also hands its clearing to a child cheaply: a page copied on write after the fork
// then needs no flush on the processors the thread ran on.
bool worth_a_thread(const std::vector<Program>& programs, Id program) {
    constexpr std::size_t few_files = 64;
    const Program* found = find_by_id(programs, program);
    if (found == nullptr) return false;
    return found->targets.size() > few_files ||
           std::ranges::any_of(found->targets, [](const Target& target) { return target.kind == TargetKind::Folder; });
}

}  // namespace

std::vector<Id> targets_of(const std::vector<ChangedFile>& changed) {
    std::vector<Id> targets;
    for (const ChangedFile& file : changed) targets.push_back(file.target_id);
    return targets;
}

// A request to end the process that the switch holds back stops it: nobody may be there to answer
// (at a logout). A box open when it comes is closed for it (platform/boxes_closed_on_termination.h).
BoxAnswer ask_unless_ending(SwitchQuestions& questions, const CoreContext& core,
                            const std::vector<ChangedFile>& changed) {
    if (core.termination.request_held()) return BoxAnswer::Cancel;
    const BoxAnswer answer = questions.ask_about_edits(changed_files_message(core.language(), core.folders, changed));
    return core.termination.request_held() ? BoxAnswer::Cancel : answer;
}

Result<CopyBackNotes, std::string> keep_edits(const CoreContext& core, State& state,
                                              const std::vector<ChangedFile>& changed) {
    auto adopted = adopt_edits(core, state, changed);
    if (adopted) best_effort(save_state(core.files, core.data_folder, state));
    return adopted;
}

EditCheckBesideSwitch::EditCheckBesideSwitch(const SwitchSession& session, const std::vector<Program>& programs,
                                             State& state, Id program)
    : core_(session.core()), state_(state) {
    // Where no thread can be started, or where it would cost more than it saves, the listing runs
    // when the question is due.
    const auto policy = worth_a_thread(programs, program) ? std::launch::async | std::launch::deferred
                                                          : std::launch::deferred;
    changed_ = std::async(policy, [this, &programs, &state, program, records = session.fingerprints()] {
        return list_changed_files(core_, programs, state, program, std::nullopt, records);
    });
}

// The future of std::async waits for its thread when it goes; one that was never started stays so.
EditCheckBesideSwitch::~EditCheckBesideSwitch() = default;

BeforePlacing EditCheckBesideSwitch::before_placing(SwitchQuestions& questions) {
    using Settled = Result<EditsSettled, SwitchError>;
    return [this, &questions]() -> Settled {
        const std::vector<ChangedFile> changed = changed_.get();
        if (changed.empty()) return EditsSettled{};
        const BoxAnswer answer = ask_unless_ending(questions, core_, changed);
        if (answer == BoxAnswer::No) return EditsSettled{{}, targets_of(changed)};
        if (answer != BoxAnswer::Yes) return Settled::failure({questions.cancelled_text(), false, true});
        auto kept = keep_edits(core_, state_, changed);
        if (!kept) return Settled::failure({kept.error(), false});
        copy_back_notes_ = std::move(kept.value());
        EditsSettled settled;
        for (const ChangedFile& file : changed) settled.copied_into.push_back(file.alternative);
        return settled;
    };
}

}  // namespace quendrel
