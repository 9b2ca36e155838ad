#include "app/app_state.h"

#include <gtest/gtest.h>

#include <thread>

namespace quendrel {
namespace {

// The record lives in a thread-local slot: each test runs on a thread of its own, as the UI thread.
void on_fresh_thread(const std::function<void()>& body) { std::thread(body).join(); }

TEST(AppStateSlot, IsEmptyUntilStartUpInstallsTheRecord) {
    on_fresh_thread([] {
        EXPECT_FALSE(AppStateBorrow());
        install_app_state(AppState{});
        EXPECT_TRUE(AppStateBorrow());
    });
}

TEST(AppStateSlot, ANestedBorrowFindsItBusyUntilReleased) {
    on_fresh_thread([] {
        AppState initial;
        initial.status = AppStatus::success("Ready");
        install_app_state(std::move(initial));
        AppStateBorrow outer;
        ASSERT_TRUE(outer);
        {
            AppStateBorrow inner;
            EXPECT_FALSE(inner);
        }
        outer->status = AppStatus::failure("changed");
        outer.release();
        EXPECT_FALSE(outer);
        AppStateBorrow again;
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, AppStatus::failure("changed"));
    });
}

TEST(AppStateSlot, EachThreadHasItsOwn) {
    on_fresh_thread([] {
        install_app_state(AppState{});
        on_fresh_thread([] { EXPECT_FALSE(AppStateBorrow()); });
        EXPECT_TRUE(AppStateBorrow());
    });
}

}  // namespace
}  // namespace quendrel
