#include "app/app_state.h"

#include <gtest/gtest.h>

#include <thread>

namespace quendrel {
namespace {

void on_fresh_thread(const std::function<void()>& body) { std::thread(body).join(); }

TEST(AppStateSlot, IsEmptyUntilStartUpInstallsTheRecord) {
    AppStateSlot slot;
    EXPECT_FALSE(AppStateBorrow(slot));
    slot.install(AppState{});
    EXPECT_TRUE(AppStateBorrow(slot));
}

TEST(AppStateSlot, ANestedBorrowFindsItBusyUntilReleased) {
    AppStateSlot slot;
    AppState initial;
    initial.status = AppStatus::success("Ready");
    slot.install(std::move(initial));
    AppStateBorrow outer(slot);
    ASSERT_TRUE(outer);
    {
        AppStateBorrow inner(slot);
        EXPECT_FALSE(inner);
    }
    outer->status = AppStatus::failure("changed");
    outer.release();
    EXPECT_FALSE(outer);
    AppStateBorrow again(slot);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, AppStatus::failure("changed"));
}

// The UI thread's record: work that runs on another thread (a listener, a finished elevated run)
// finds nothing and has to post to the UI thread.
TEST(AppStateSlot, OnlyTheThreadThatMadeItCanBorrow) {
    AppStateSlot slot;
    slot.install(AppState{});
    on_fresh_thread([&slot] { EXPECT_FALSE(AppStateBorrow(slot)); });
    EXPECT_TRUE(AppStateBorrow(slot));
}

// A tray icon that tries to borrow the record as it goes, as a handler run by a closing window would.
class BorrowingTrayIcon : public TrayIcon {
public:
    BorrowingTrayIcon(AppStateSlot& slot, std::optional<bool>& borrowed) : slot_(slot), borrowed_(borrowed) {}
    ~BorrowingTrayIcon() override { borrowed_ = static_cast<bool>(AppStateBorrow(slot_)); }
    void set_menu(const MenuModel&) override {}
    void set_tooltip(std::string_view) override {}

private:
    AppStateSlot& slot_;
    std::optional<bool>& borrowed_;
};

TEST(AppStateSlot, WhatTheRecordsDestructionRunsFindsNoRecord) {
    std::optional<bool> borrowed;
    {
        AppStateSlot slot;
        AppState state;
        state.tray_icon = std::make_unique<BorrowingTrayIcon>(slot, borrowed);
        slot.install(std::move(state));
    }
    ASSERT_TRUE(borrowed.has_value());
    EXPECT_FALSE(*borrowed);
}

}  // namespace
}  // namespace quendrel
