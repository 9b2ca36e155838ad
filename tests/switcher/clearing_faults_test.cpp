// The clearing after a complete switch (the removal of what the switch superseded and the return of the
// write permission it took) meets one failed call, each of its calls in turn, with the errors a disk
// gives. What is live stays as the switch left it; the next start clears what is left, and says what
// it found and where.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "base/ui_language.h"
#include "platform/fake/faulty_context.h"
#include "switch_scenario.h"
#include "switcher/activate_set.h"
#include "switcher/pending_clean_up.h"
#include "tree_snapshot.h"

namespace quendrel::testing {
namespace {

void empty_folder(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
}

// What the switch has put live: the program's folder, with its mode, but for its managed folder; and
// the sets' folders.
TreeSnapshot live_part(const TreeSnapshot& tree) {
    TreeSnapshot live;
    for (const auto& [path, entry] : tree) {
        if (!path.starts_with("app/.quendrel")) live.emplace(path, entry);
    }
    return live;
}

// The entries of `have` that `want` lacks or holds otherwise, each by the outermost of them on its way.
std::vector<std::string> left_over(const TreeSnapshot& want, const TreeSnapshot& have) {
    std::vector<std::string> left;
    for (const auto& [path, entry] : have) {
        const auto wanted = want.find(path);
        if (wanted != want.end() && wanted->second == entry) continue;
        const bool inside_another = std::ranges::any_of(left, [&](const std::string& outer) {
            return path.starts_with(outer + "/");
        });
        if (!inside_another) left.push_back(path);
    }
    return left;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// A switch from Y to X with the user's read-only folders, complete and recorded, its clearing not run
// yet: it holds the switch's session and folders.
struct Uncleared {
    std::optional<SwitchSession> session;
    std::shared_ptr<PendingCleanUp> clearing;
};

Uncleared switched_to_x(Scenario& scenario, const CoreContext& core) {
    Uncleared switched;
    auto session = SwitchSession::open(core);
    EXPECT_TRUE(session) << session.error();
    if (!session) return switched;
    auto outcome = activate_set(session.value(), scenario.programs, scenario.state, program_id, x_set, false);
    EXPECT_TRUE(outcome) << outcome.error().message;
    if (!outcome) return switched;
    switched.session.emplace(std::move(session.value()));
    switched.clearing = outcome.value().clean_up;
    return switched;
}

TEST(ClearingFaults, OneFailedCallLeavesWhatIsLiveAndTheNextStartClearsTheRestAndSaysWhat) {
    switch_context().text_language->choose(UiLanguage::English);
    empty_folder(switch_data_folder());
    TempFolder reference_dir;
    Scenario reference(reference_dir.path(), y_set, true);
    std::size_t clearing_calls = 0;
    {
        FaultyContext ops(switch_context());
        Uncleared switched = switched_to_x(reference, ops.core());
        ASSERT_TRUE(switched.clearing);
        ops->reset();
        switched.clearing->run();
        clearing_calls = ops->call_count();
    }
    const TreeSnapshot after = snapshot(reference_dir.path());
    ASSERT_GT(clearing_calls, 10u);

    const int errors[] = {ENOSPC, EIO, EACCES, EROFS};
    std::size_t left_by_clearing = 0;
    for (std::size_t call = 1; call <= clearing_calls; ++call) {
        const int error = errors[call % std::size(errors)];
        const std::string context = std::string(strerrorname_np(error)) + " at call " + std::to_string(call);
        empty_folder(switch_data_folder());
        TempFolder dir;
        Scenario scenario(dir.path(), y_set, true);
        {
            FaultyContext ops(switch_context());
            Uncleared switched = switched_to_x(scenario, ops.core());
            ASSERT_TRUE(switched.clearing) << context;
            ops->reset();
            ops->fail_call(call, error);
            switched.clearing->run();
        }
        const TreeSnapshot cleared = snapshot(dir.path());
        EXPECT_EQ(live_part(cleared), live_part(after)) << context;

        const auto next_start = SwitchSession::open(switch_context());
        ASSERT_TRUE(next_start) << context << ": " << next_start.error();
        EXPECT_TRUE(next_start.value().waiting().empty())
            << context << ": " << next_start.value().waiting().front().reason;
        EXPECT_FALSE(journal_left()) << context;
        EXPECT_EQ(snapshot(dir.path()), after) << context;
        const std::string said = joined(next_start.value().recovered());
        const auto left = left_over(after, cleared);
        if (!left.empty()) ++left_by_clearing;
        for (const std::string& path : left) {
            EXPECT_NE(said.find((dir / path).string()), std::string::npos)
                << context << ": " << path << " was left, and the next start said: " << said;
        }
        if (HasFailure()) return;
    }
    // Failed calls leave something: the check above is not over nothing.
    EXPECT_GT(left_by_clearing, 0u);
}

}  // namespace
}  // namespace quendrel::testing
