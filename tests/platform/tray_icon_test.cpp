#include "platform/tray_icon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextDocument>

#include "base/ui_language.h"
#include "platform/program_icon.h"
#include "x_session.h"

namespace quendrel {
namespace {

using testing::ChildProcess;
using testing::XSession;

TEST(TrayTooltip, FitsInto127UnitsWithoutSplittingACharacter) {
    const std::string emoji = "\U0001F600";  // two UTF-16 units
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {std::string(127, 'a'), std::string(127, 'a')},
        {std::string(128, 'a'), std::string(126, 'a') + "…"},
        {std::string(125, 'a') + emoji + "b", std::string(125, 'a') + "…"},  // the pair would cross 126
        {std::string(124, 'a') + emoji + "b", std::string(124, 'a') + emoji + "b"},  // exactly 127
        {std::string(124, 'a') + emoji + "bc", std::string(124, 'a') + emoji + "…"},
        {std::string(100, 'a') + std::string(30, 'a'), std::string(126, 'a') + "…"},
        {"Quendrel\nGame: Set ä", "Quendrel\nGame: Set ä"},
    };
    for (const Case& c : cases) EXPECT_EQ(fit_tray_tooltip(c.text), c.expected) << c.text.size();
}

// The real tray icon in a private X server with trayer as the notification area.
class TrayIconTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        session = new XSession;
        if (!session->available()) return;
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);  // the X11 tray, not a D-Bus one
        host = new ChildProcess({"trayer", "--edge", "top", "--align", "left", "--widthtype", "pixel", "--width", "200"});
        static int argc = 1;
        static char name[] = "tray_icon_test";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
    }

    static void TearDownTestSuite() {
        delete app;
        delete host;
        delete session;
    }

    void SetUp() override {
        if (!session->available()) GTEST_SKIP() << "Xvfb cannot run here, so there is no X display to test on";
        ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 20000))
            << "trayer did not provide a notification area";
    }

    Result<std::unique_ptr<TrayIcon>> create(const MenuModel& menu) {
        return TrayIcon::create(
            UiLanguage::English, program_icon(), "Quendrel", menu,
            [this](const std::string& id) { chosen.push_back(id); },
            [this](TrayIconEvent event) { clicks.push_back(event); });
    }

    // Qt's own widget that the tray host embeds; nothing until the host has docked and shown it.
    static QWidget* embedded_icon() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (QString(widget->metaObject()->className()) == "QSystemTrayIconSys" &&
                widget->testAttribute(Qt::WA_Mapped) && widget->width() > 0)
                return widget;
        return nullptr;
    }

    static void wait_until_docked() {
        ASSERT_TRUE(QTest::qWaitFor([] { return embedded_icon() != nullptr; }, 20000)) << "the icon never appeared";
    }

    static QPoint icon_centre() {
        QWidget* icon = embedded_icon();
        return icon->mapToGlobal(icon->rect().center());
    }

    static void click_at(QPoint where, const std::string& button, int repeat = 1) {
        ASSERT_EQ(session->run({"xdotool", "mousemove", std::to_string(where.x()), std::to_string(where.y()), "click",
                                "--repeat", std::to_string(repeat), "--delay", "50", button}),
                  0);
    }

    static inline XSession* session = nullptr;
    static inline ChildProcess* host = nullptr;
    static inline QApplication* app = nullptr;
    std::vector<std::string> chosen;
    std::vector<TrayIconEvent> clicks;
};

MenuItem with_shortcut(MenuItem item, std::string shortcut) {
    item.shortcut = std::move(shortcut);
    return item;
}

const MenuModel sample_menu{
    MenuItem::action("title", "Quendrel", false),
    MenuItem::action("open", "Open settings"),
    MenuItem::separator(),
    MenuItem::submenu("Tom & Jerry  (A&B)",
                      {MenuItem::check("activate:3:5", "A&B", true),
                       with_shortcut(MenuItem::check("activate:3:6", "fast_mode", false), "Ctrl+Shift+K (in use)"),
                       with_shortcut(MenuItem::check("activate:3:7", "Tab\tbed", false), "Ctrl+Alt+T")}),
    MenuItem::separator(),
    MenuItem::action("quit", "Quit"),
};

TEST_F(TrayIconTest, TheIconIsEmbeddedAndItsMenuIsTheModel) {
    auto tray = create(sample_menu);
    ASSERT_TRUE(tray.ok()) << tray.error();
    wait_until_docked();
    click_at(icon_centre(), "3");
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 20000));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 6);
    EXPECT_EQ(actions[0]->text(), "Quendrel");
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_EQ(actions[1]->data().toString(), "open");
    EXPECT_TRUE(actions[2]->isSeparator());
    ASSERT_NE(actions[3]->menu(), nullptr);
    // The menu Qt draws itself reads "&&" as one "&" and puts what follows a tab in its shortcut column:
    // a tab of a name is shown as a blank.
    EXPECT_EQ(actions[3]->text(), "Tom && Jerry  (A&&B)");
    QList<QAction*> sets = actions[3]->menu()->actions();
    ASSERT_EQ(sets.size(), 3);
    EXPECT_TRUE(sets[0]->isCheckable() && sets[0]->isChecked());
    EXPECT_TRUE(sets[1]->isCheckable() && !sets[1]->isChecked());
    EXPECT_EQ(sets[0]->text(), "A&&B");
    EXPECT_EQ(sets[1]->text(), "fast_mode\tCtrl+Shift+K (in use)");
    EXPECT_EQ(sets[1]->data().toString(), "activate:3:6");
    EXPECT_EQ(sets[2]->text(), "Tab bed\tCtrl+Alt+T");

    // Choosing an item as a user would reports its id.
    click_at(menu->mapToGlobal(menu->actionGeometry(actions[5]).center()), "1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chosen.empty(); }, 20000));
    EXPECT_EQ(chosen, std::vector<std::string>{"quit"});
}

TEST_F(TrayIconTest, ANewMenuReplacesTheOldOne) {
    auto tray = create(sample_menu);
    ASSERT_TRUE(tray.ok()) << tray.error();
    tray.value()->set_menu({MenuItem::action("help", "Help")});
    wait_until_docked();
    click_at(icon_centre(), "3");
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 20000));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_EQ(menu->actions().size(), 1);
    // Chosen as a user would: the new menu is the one that reports.
    click_at(menu->mapToGlobal(menu->actionGeometry(menu->actions()[0]).center()), "1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chosen.empty(); }, 20000));
    EXPECT_EQ(chosen, std::vector<std::string>{"help"});
}

// The tooltip names programs and sets as the user typed them, even where they look like markup. The
// tray shows it in a label that takes it for rich text when it looks like some.
TEST_F(TrayIconTest, TheTooltipShowsNamesAsTyped) {
    const std::string tooltip = "Quendrel\nA <b>x</b> &amp; 1: <i>Fast</i>";
    auto tray = TrayIcon::create(UiLanguage::English, program_icon(), tooltip, sample_menu, [](const std::string&) {},
                                 [](TrayIconEvent) {});
    ASSERT_TRUE(tray.ok()) << tray.error();
    wait_until_docked();
    const auto shown_tip = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* tip = qobject_cast<QLabel*>(widget); tip != nullptr && tip->isVisible()) return tip;
        return static_cast<QLabel*>(nullptr);
    };
    // Hovering shows it, as it does for a user. The toolkit drops a move to where it last saw the
    // pointer, and moves queued while this test waits for xdotool arrive as one: each move is seen
    // before the next is made, so that one of them lands where the pointer was not (an earlier test
    // may have left it on the icon's centre).
    struct LastMove : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::MouseMove) at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            return false;
        }
        QPoint at;
    } last_move;
    embedded_icon()->installEventFilter(&last_move);
    for (QPoint wiggle : {QPoint(-1, 0), QPoint(0, 0)}) {
        const QPoint to = icon_centre() + wiggle;
        ASSERT_EQ(session->run({"xdotool", "mousemove", std::to_string(to.x()), std::to_string(to.y())}), 0);
        (void)QTest::qWaitFor([&] { return last_move.at == to; }, 2000);  // not seen when the pointer was there
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown_tip() != nullptr; }, 20000)) << "no tooltip showed";
    QLabel* tip = shown_tip();
    QTextDocument shown;
    if (tip->textFormat() == Qt::PlainText || !Qt::mightBeRichText(tip->text())) shown.setPlainText(tip->text());
    else shown.setHtml(tip->text());
    EXPECT_EQ(shown.toPlainText().toStdString(), tooltip);
}

TEST_F(TrayIconTest, ADoubleClickAsksForTheWindowAndASingleClickDoesNot) {
    auto tray = create(sample_menu);
    ASSERT_TRUE(tray.ok()) << tray.error();
    wait_until_docked();
    click_at(icon_centre(), "1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clicks.empty(); }, 20000));
    EXPECT_EQ(clicks, std::vector<TrayIconEvent>{TrayIconEvent::OtherClick});
    clicks.clear();
    click_at(icon_centre(), "1", 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::count(clicks.begin(), clicks.end(), TrayIconEvent::OpenGesture) == 1; }, 20000));
}

}  // namespace
}  // namespace quendrel
