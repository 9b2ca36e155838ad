#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "platform/process.h"
#include "support/temp_folder.h"

namespace quendrel {
namespace {

using testing::ChildProcess;
using testing::TempFolder;

const std::string probe_program = PLATFORM_PROBE;

// Whether `holds` becomes true within a few seconds: a process that ends, or a thread that was
// joined, takes a moment to leave the kernel's lists.
template <typename Condition>
bool comes_true(Condition holds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::string read_text(const std::filesystem::path& file) {
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

// The fork after a command's answer rests on this count, so it is checked against a process whose
// threads the test starts and ends.
TEST(RunningThreads, CountsAProcessesThreadsAsTheyStartAndEnd) {
    for (unsigned besides : {0u, 3u}) {
        ChildProcess process({probe_program, "threads", std::to_string(besides)});
        ASSERT_EQ(process.read_line(), "ready");
        const auto id = static_cast<std::uint32_t>(process.process_id());
        EXPECT_EQ(running_threads(id), besides + 1) << besides;
        process.close_input();
        ASSERT_EQ(process.read_line(), "joined");
        EXPECT_TRUE(comes_true([&] { return running_threads(id) == 1u; })) << besides;
    }
}

TEST(RunningThreads, AProcessThatIsGoneHasNoCount) {
    ChildProcess ended({"true"});
    ended.close_input();
    ASSERT_EQ(ended.wait(), 0);
    EXPECT_EQ(running_threads(static_cast<std::uint32_t>(ended.process_id())), std::nullopt);
    EXPECT_EQ(running_threads(0), std::nullopt);
}

// A child forked beside other threads could find a lock one of them held, held for ever: only a
// process that runs one thread starts one.
TEST(DetachedChild, IsStartedOnlyByAProcessThatRunsOneThread) {
    for (unsigned besides : {0u, 2u}) {
        TempFolder folder;
        const auto mark = folder / "child";
        ChildProcess process({probe_program, "detach", std::to_string(besides), mark.string()});
        const auto said = process.read_line();
        EXPECT_EQ(process.wait(), 0) << besides;
        if (besides > 0) {
            EXPECT_EQ(said, "not forked");
            EXPECT_FALSE(std::filesystem::exists(mark)) << "the work ran though no child was started";
            continue;
        }
        EXPECT_EQ(said, "forked");
        ASSERT_TRUE(comes_true([&] { return std::filesystem::exists(mark); })) << "the child did not do the work";
        // Done by a process of its own.
        EXPECT_NE(read_text(mark), std::to_string(process.process_id()) + "\n");
    }
}

}  // namespace
}  // namespace quendrel
