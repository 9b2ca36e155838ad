// What the starter of an elevated run takes from how it ended: a switch only when it exited with 0 and
// its last line is a whole report that says it switched; anything else is a failure that says so,
// whatever the run's output pretends.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/elevated_retry.h"
#include "support/case_name.h"

namespace quendrel {
namespace {

const std::string switched = elevated_outcome_report({true, 0, std::nullopt, {"a note"}});
const std::string failed = elevated_outcome_report({true, 1, "Access denied: app.conf", {"a note"}});
constexpr const char* incomplete = "The run with administrator privileges ended without a complete report";

struct ReportCase {
    const char* name;
    std::optional<int> exit_code;
    std::string output;
    std::optional<std::string> error;  // the start of the failure's text; nothing for a switch
    std::vector<std::string> notes;
};

class ElevatedReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ElevatedReport, IsASwitchOnlyWhenWholeAndAgreeingWithTheExitCode) {
    const ReportCase& c = GetParam();
    const ElevatedOutcome outcome = read_elevated_outcome(UiLanguage::English, ElevatedExit{c.exit_code, c.output});
    EXPECT_TRUE(outcome.ran);
    ASSERT_EQ(outcome.error.has_value(), c.error.has_value()) << outcome.error.value_or("(switched)");
    if (c.error) {
        EXPECT_TRUE(outcome.error->starts_with(*c.error)) << *outcome.error;
        EXPECT_NE(outcome.exit_code, 0);
    } else {
        EXPECT_EQ(outcome.exit_code, 0);
    }
    EXPECT_EQ(outcome.notes, c.notes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ElevatedReport,
    ::testing::Values(
        ReportCase{"switched", 0, switched + "\n", std::nullopt, {"a note"}},
        ReportCase{"switched_after_other_output", 0, "something else\n" + switched + "\n\n", std::nullopt, {"a note"}},
        ReportCase{"failed_with_its_notes", 1, failed + "\n", "Access denied: app.conf", {"a note"}},
        ReportCase{"no_error_and_a_failed_exit", 1, R"({"exit_code": 1, "notes": []})", incomplete, {}},
        ReportCase{"no_word_that_it_switched", 0, R"({"exit_code": 0, "notes": []})", incomplete, {}},
        ReportCase{"switched_but_a_failed_exit", 1, switched, incomplete, {}},
        ReportCase{"failed_but_exit_zero", 0, failed, incomplete, {}},
        ReportCase{"switched_with_an_error", 0,
                   R"({"switched": true, "exit_code": 0, "notes": [], "error": "x"})", incomplete, {}},
        ReportCase{"cut_short", 0, switched.substr(0, switched.size() / 2), incomplete, {}},
        ReportCase{"no_report", 0, "", incomplete, {}},
        ReportCase{"not_an_object", 0, "[true]", incomplete, {}},
        ReportCase{"a_note_that_is_no_text", 0, R"({"switched": true, "exit_code": 0, "notes": [1]})", incomplete, {}},
        ReportCase{"report_then_more_output", 0, switched + "\nthe end\n", incomplete, {}},
        ReportCase{"ended_by_a_signal", std::nullopt, switched, incomplete, {}}),
    testing::case_name);

// However the switch ended, the starter reads the same end: a kind of failure crosses with its text.
TEST(ElevatedReportKinds, EachEndCrossesAsItWasTyped) {
    for (const DeskFailure kind : {DeskFailure::None, DeskFailure::Refused, DeskFailure::Cancelled,
                                   DeskFailure::AccessDenied, DeskFailure::SaveFailed}) {
        const bool switched = kind == DeskFailure::None;
        const ElevatedOutcome sent{true, switched ? 0 : 1, switched ? std::nullopt : std::optional<std::string>("why"),
                                   {"a note"}, kind};
        const ElevatedOutcome read =
            read_elevated_outcome(UiLanguage::English, ElevatedExit{sent.exit_code, elevated_outcome_report(sent)});
        EXPECT_EQ(read, sent) << static_cast<int>(kind);
    }
    // A report whose word for its end does not agree with whether it switched, or that has none, is no
    // whole report.
    for (const std::string report : {R"({"switched": false, "outcome": "switched", "exit_code": 1, "notes": [], "error": "x"})",
                                     R"({"switched": true, "outcome": "save_failed", "exit_code": 0, "notes": []})",
                                     R"({"switched": false, "outcome": "went", "exit_code": 1, "notes": [], "error": "x"})",
                                     R"({"switched": false, "exit_code": 1, "notes": [], "error": "x"})"}) {
        const bool zero = report.find("\"exit_code\": 0") != std::string::npos;
        const ElevatedOutcome read = read_elevated_outcome(UiLanguage::English, ElevatedExit{zero ? 0 : 1, report});
        ASSERT_TRUE(read.error) << report;
        EXPECT_TRUE(read.error->starts_with(incomplete)) << report;
    }
}

// The elevated run reaches its data folder through a path of its own; its report names the folder as
// its starter gave it.
TEST(ElevatedReportPaths, NameTheDataFolderAsGiven) {
    const std::filesystem::path working = "/proc/self/fd/3/.";
    const std::filesystem::path given = "/home/u/.config/Quendrel/";
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"Could not read /proc/self/fd/3/./config.json: x.", "Could not read /home/u/.config/Quendrel/config.json: x."},
        {"kept as /proc/self/fd/3/./a and /proc/self/fd/3/b", "kept as /home/u/.config/Quendrel/a and /home/u/.config/Quendrel/b"},
        {"in /proc/self/fd/3/.: full", "in /home/u/.config/Quendrel: full"},
        {"/proc/self/fd/3/.", "/home/u/.config/Quendrel"},
        {"/proc/self/fd/3/.hidden", "/home/u/.config/Quendrel/.hidden"},
        {"/proc/self/fd/30/./other", "/proc/self/fd/30/./other"},
        {"nothing of it", "nothing of it"},
    };
    for (const auto& c : cases) {
        const ElevatedOutcome outcome = with_data_folder_as_given({true, 1, c.text, {c.text, "a note"}}, working, given);
        EXPECT_EQ(outcome.error, c.shown) << c.text;
        EXPECT_EQ(outcome.notes, (std::vector<std::string>{c.shown, "a note"})) << c.text;
    }
}

TEST(ElevatedReportNotRun, IsAFailedStartWithItsText) {
    const ElevatedOutcome outcome =
        read_elevated_outcome(UiLanguage::English, Result<ElevatedExit>::failure("Launch was cancelled."));
    EXPECT_FALSE(outcome.ran);
    EXPECT_EQ(outcome.error, "Launch was cancelled.");
}

}  // namespace
}  // namespace quendrel
