// Requests to end the process during a switch, in a child process that the request really ends.

#include "platform/termination.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quendrel {
namespace {

// Run under nohup, a hang-up is ignored: during a switch it is neither held (which would stop the
// switch's question) nor able to swallow a real request that follows.
TEST(SignalTermination, AnIgnoredSignalIsNotHeldAndARequestAfterItStillEndsTheProcess) {
    constexpr int hang_up_held = 3;
    constexpr int request_not_held = 4;
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGHUP, SIG_IGN);
        ::signal(SIGTERM, SIG_DFL);
        sigset_t blocked;
        ::sigemptyset(&blocked);
        ::sigaddset(&blocked, SIGHUP);
        ::sigaddset(&blocked, SIGTERM);
        ::sigprocmask(SIG_UNBLOCK, &blocked, nullptr);
        {
            SignalTermination termination;
            TerminationDeferral during_switch(termination);
            ::kill(::getpid(), SIGHUP);
            if (termination.request_held()) ::_exit(hang_up_held);
            ::kill(::getpid(), SIGTERM);
            if (!termination.request_held()) ::_exit(request_not_held);
        }
        ::_exit(0);  // not reached: the request ends the process
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
}  // namespace quendrel
