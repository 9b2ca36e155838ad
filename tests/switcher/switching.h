#pragma once
// Switching as the program does it, in a session of a data folder that belongs to the test process.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/config_file.h"
#include "platform/core_context.h"
#include "platform/fake/fake_termination.h"
#include "support/temp_folder.h"
#include "switcher/activate_set.h"
#include "switcher/pending_clean_up.h"
#include "switcher/switch_journal_file.h"
#include "switcher/switch_session.h"

namespace quendrel::testing {

// One data folder for all tests of the program, with the real clock and file system. A test that
// fails steps gives a context of its own (platform/fake/faulty_context.h) to what it runs.
inline const CoreContext& switch_context() {
    static const TempFolder folder;
    static const auto files = make_system_file_ops();
    static const CoreContext context{system_clock(), *files, testing::unrequested_termination(), folder.path()};
    return context;
}

inline const std::filesystem::path& switch_data_folder() { return switch_context().data_folder; }

// Whether a journal is left where the journals are: the running switch's, or one that waits for a
// later start.
inline bool journal_left(const CoreContext& core = switch_context()) {
    const auto found = find_journal(core);
    const auto waiting = programs_with_waiting_journals(core.files, core.journals());
    return !found || found.value().has_value() || !waiting || !waiting.value().empty();
}

// What opening a session said of a journal it could not settle: its failure, or why the switches of a
// program wait; nothing when it settled everything.
inline std::optional<std::string> not_settled(const Result<SwitchSession>& opened) {
    if (!opened) return opened.error();
    if (opened.value().waiting().empty()) return std::nullopt;
    return opened.value().waiting().front().reason;
}

// What opening a session said of a journal it set aside or could not settle: its failure, why the
// switches of a program wait, or else the first thing it settled; nothing when it said nothing.
inline std::optional<std::string> said_of_journal(const Result<SwitchSession>& opened) {
    if (auto reason = not_settled(opened)) return reason;
    if (opened.value().recovered().empty()) return std::nullopt;
    return opened.value().recovered().front();
}

// The programs as config.json holds them, as it does whenever the program switches: what the next
// start checks a journal against.
inline void keep_config_on_disk(const std::vector<Program>& programs) {
    Config config;
    config.programs = programs;
    EXPECT_TRUE(save_config(switch_context().files, switch_data_folder(), config));
}

// What the program does once it has answered: the clean-up the switch left, still in its session.
inline Result<SwitchOutcome, SwitchError> cleaned_up(Result<SwitchOutcome, SwitchError> outcome) {
    if (outcome && outcome.value().clean_up) {
        outcome.value().clean_up->run();
        outcome.value().clean_up.reset();
    }
    return outcome;
}

inline Result<SwitchOutcome, SwitchError> switch_items(const std::vector<SwitchItem>& items, State& state,
                                                       const StateChange& change = {},
                                                       const std::vector<Program>& programs = {},
                                                       const CoreContext& core = switch_context()) {
    auto session = SwitchSession::open(core);
    if (!session) return Result<SwitchOutcome, SwitchError>::failure({session.error(), false});
    return cleaned_up(switch_and_record(session.value(), items, programs, change, state));
}

inline Result<SwitchOutcome, SwitchError> switch_items(const std::vector<SwitchItem>& items,
                                                       const CoreContext& core = switch_context()) {
    State state;
    return switch_items(items, state, {}, {}, core);
}

inline Result<SwitchOutcome, SwitchError> activate_in_session(const std::vector<Program>& programs, State& state,
                                                              Id program, Id set, bool reapply,
                                                              const CoreContext& core = switch_context()) {
    auto session = SwitchSession::open(core);
    if (!session) return Result<SwitchOutcome, SwitchError>::failure({session.error(), false});
    return cleaned_up(activate_set(session.value(), programs, state, program, set, reapply));
}

}  // namespace quendrel::testing
