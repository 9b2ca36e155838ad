#include "platform/message_boxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "base/ui_language.h"
#include "platform/clock.h"
#include "platform/core_context.h"
#include "display_library.h"
#include "platform/fake/fake_termination.h"
#include "platform/loaded_message_boxes.h"
#include "platform/scripted_message_boxes.h"
#include "support/real_files.h"
#include "switcher/edit_detection.h"

namespace quendrel {
namespace {

// The real boxes on the offscreen platform; a timer plays the user.
class RealBoxesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "message_boxes_test";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
    }

    // The suites after this one make an application of their own, on their own platform.
    static void TearDownTestSuite() {
        delete app;
        app = nullptr;
    }

    // Runs `act` on the box once it is shown, remembering what the box looked like.
    void when_shown(std::function<void(QMessageBox&)> act) {
        QTimer::singleShot(0, [this, act = std::move(act)] { poll(act); });
    }

    void poll(const std::function<void(QMessageBox&)>& act) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            QTimer::singleShot(5, [this, act] { poll(act); });
            return;
        }
        title = box->windowTitle();
        icon = box->icon();
        text = box->text();
        transient_parent = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
        act(*box);
    }

    static inline QApplication* app = nullptr;
    const CoreContext core{system_clock(), testing::real_files(), testing::unrequested_termination(), {}};
    LoadedDisplay display{*quendrel_display_library()};  // linked in, as the program loads it
    LoadedMessageBoxes boxes{core, display};              // the program's own, from its display library
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    QWindow* transient_parent = nullptr;
};

void click(QMessageBox& box, QMessageBox::StandardButton which) { box.button(which)->click(); }
void press_escape(QMessageBox& box) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&box, &escape);
}
void close_window(QMessageBox& box) { box.close(); }

TEST_F(RealBoxesTest, AnswersFollowTheButtonsAndClosingCountsAsTheSafeAnswer) {
    struct Case {
        BoxButtons buttons;
        std::function<void(QMessageBox&)> act;
        BoxAnswer expected;
        const char* what;
    };
    const Case cases[] = {
        {BoxButtons::Ok, [](QMessageBox& b) { click(b, QMessageBox::Ok); }, BoxAnswer::Ok, "OK"},
        {BoxButtons::Ok, close_window, BoxAnswer::Ok, "OK box closed"},
        {BoxButtons::YesNo, [](QMessageBox& b) { click(b, QMessageBox::Yes); }, BoxAnswer::Yes, "Yes"},
        {BoxButtons::YesNo, [](QMessageBox& b) { click(b, QMessageBox::No); }, BoxAnswer::No, "No"},
        {BoxButtons::YesNo, press_escape, BoxAnswer::No, "Yes/No Escape"},
        {BoxButtons::YesNo, close_window, BoxAnswer::No, "Yes/No closed"},
        {BoxButtons::YesNoCancel, [](QMessageBox& b) { click(b, QMessageBox::Yes); }, BoxAnswer::Yes, "Yes of three"},
        {BoxButtons::YesNoCancel, [](QMessageBox& b) { click(b, QMessageBox::No); }, BoxAnswer::No, "No of three"},
        {BoxButtons::YesNoCancel, [](QMessageBox& b) { click(b, QMessageBox::Cancel); }, BoxAnswer::Cancel, "Cancel"},
        {BoxButtons::YesNoCancel, press_escape, BoxAnswer::Cancel, "Yes/No/Cancel Escape"},
        {BoxButtons::YesNoCancel, close_window, BoxAnswer::Cancel, "Yes/No/Cancel closed"},
    };
    for (const Case& c : cases) {
        when_shown(c.act);
        EXPECT_EQ(message_box(boxes, {}, BoxLevel::Warning, c.buttons, c.what), c.expected) << c.what;
        EXPECT_EQ(text.toStdString(), c.what);
        EXPECT_EQ(title, "Quendrel");
    }
}

TEST_F(RealBoxesTest, EachLevelShowsItsIcon) {
    const std::pair<BoxLevel, QMessageBox::Icon> cases[] = {{BoxLevel::Information, QMessageBox::Information},
                                                            {BoxLevel::Warning, QMessageBox::Warning},
                                                            {BoxLevel::Error, QMessageBox::Critical}};
    for (auto [level, expected] : cases) {
        when_shown(close_window);
        message_box(boxes, {}, level, BoxButtons::Ok, "x");
        EXPECT_EQ(icon, expected);
    }
    when_shown(close_window);
    show_error(boxes, {}, "failed");
    EXPECT_EQ(icon, QMessageBox::Critical);
    when_shown([](QMessageBox& b) { click(b, QMessageBox::Yes); });
    EXPECT_TRUE(ask_yes_no(boxes, {}, "sure?"));
    EXPECT_EQ(icon, QMessageBox::Warning);
}

// Without Qt's translations installed, the buttons still read German in German, following the run's
// language from one box to the next; and a name in the text is never taken for markup.
TEST_F(RealBoxesTest, TheButtonsSpeakTheProgramsLanguageAndTheTextIsPlain) {
    for (bool english : {false, true}) {
        core.text_language->choose(english ? UiLanguage::English : UiLanguage::German);
        QStringList buttons;
        Qt::TextFormat format = Qt::AutoText;
        when_shown([&](QMessageBox& box) {
            for (QAbstractButton* button : box.buttons()) buttons.append(button->text().remove('&'));
            format = box.textFormat();
            box.close();
        });
        ask_yes_no_cancel(boxes, {}, "Delete program “A <b>x</b>”?");
        buttons.sort();
        EXPECT_EQ(buttons, english ? QStringList({"Cancel", "No", "Yes"}) : QStringList({"Abbrechen", "Ja", "Nein"}));
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(text.toStdString(), "Delete program “A <b>x</b>”?");
    }
}

TEST_F(RealBoxesTest, ABoxWithAWindowParentBelongsToThatWindow) {
    QWindow settings;
    settings.create();
    when_shown(close_window);
    show_error(boxes, &settings, "x");
    EXPECT_EQ(transient_parent, &settings);
}

// A box shows through the library the run holds, not through whatever the process happens to have:
// before the run loaded its display library the text goes to stderr, though this process links the
// library and runs a QApplication.
TEST_F(RealBoxesTest, BeforeTheRunLoadsItsLibraryABoxGoesToStderr) {
    LoadedDisplay nothing_loaded;
    LoadedMessageBoxes before_loading{core, nothing_loaded};
    bool box_shown = false;
    QTimer closer;  // gone with the test, so that it never closes a later test's box
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&box_shown] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            box_shown = true;
            box->close();
        }
    });
    closer.start(0);
    ::testing::internal::CaptureStderr();
    const BoxAnswer answer = ask_yes_no_cancel(before_loading, {}, "Keep the edits?");
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, BoxAnswer::Cancel);
    EXPECT_NE(written.find("Keep the edits?"), std::string::npos) << written;
    EXPECT_FALSE(box_shown);
    EXPECT_EQ(nothing_loaded.loaded(), nullptr);
}

TEST(MessageBoxHelpers, WarningsJoinIntoOneBoxAndResultsPickTheirBox) {
    ScriptedMessageBoxes scripted;
    show_warnings(scripted, {}, {});
    EXPECT_TRUE(scripted.shown.empty());
    show_warnings(scripted, {}, {"config moved aside", "state moved aside"});
    show_result(scripted, {}, Outcome{});
    show_result(scripted, {}, Outcome{Warnings{{"note"}}});
    show_result(scripted, {}, Outcome{ErrorText{"failed"}});
    show_result(scripted, {}, Outcome{Warnings{}});
    ASSERT_EQ(scripted.shown.size(), 3u);
    EXPECT_EQ(scripted.shown[0].text, "config moved aside\n\nstate moved aside");
    EXPECT_EQ(scripted.shown[0].level, BoxLevel::Warning);
    EXPECT_EQ(scripted.shown[1].text, "note");
    EXPECT_EQ(scripted.shown[2].text, "failed");
    EXPECT_EQ(scripted.shown[2].level, BoxLevel::Error);
}

TEST(MessageBoxHelpers, QuestionsMapTheirAnswers) {
    ScriptedMessageBoxes scripted;
    scripted.answer_next(BoxAnswer::Yes);
    scripted.answer_next(BoxAnswer::No);
    EXPECT_TRUE(ask_yes_no(scripted, {}, "a"));
    EXPECT_FALSE(ask_yes_no(scripted, {}, "b"));
    EXPECT_FALSE(ask_yes_no(scripted, {}, "closed"));
    EXPECT_EQ(ask_yes_no_cancel(scripted, {}, "closed"), BoxAnswer::Cancel);
    EXPECT_EQ(scripted.shown[3].buttons, BoxButtons::YesNoCancel);
    EXPECT_EQ(scripted.shown[3].level, BoxLevel::Warning);
}

// The question about twelve edited files whose names are `length` characters long.
std::string question_about_files_named(std::size_t length) {
    std::vector<ChangedFile> changed;
    for (int i = 0; i < 12; ++i) {
        std::string name = "f" + std::to_string(i) + "-";
        name += std::string(length - name.size() - 4, 'x') + ".ini";
        changed.push_back({"/live/" + name, static_cast<Id>(i + 1), TargetKind::File, "/fast/" + name});
    }
    return changed_files_message(UiLanguage::English, UserFolders{}, changed);
}

// A sentence naming a path of `length` characters, as the errors about a file read.
std::string sentence_with_a_path_of(std::size_t length) {
    std::string path = "/home/someone";
    for (int part = 0; path.size() < length; ++part) path += "/folder-" + std::to_string(part);
    path.resize(length);
    return "Could not read " + path + ": Permission denied";
}

// The text a label shows, without the places to break it gets.
QString without_breaks(QString text) { return text.remove(QChar(0x200B)); }

// On the offscreen platform's 800×600 screen, whatever the text: the box lies on the screen with its
// buttons, a text taller than the screen scrolls, each row of a list of names stays one line, elided
// where it is too long, with its whole text as its tooltip and its name for a screen reader, and a
// sentence is shown whole: a path in it on one line where the screen is wide enough, else broken.
TEST_F(RealBoxesTest, ABoxFitsItsScreenWhateverItsTextHolds) {
    std::string tall;
    for (int line = 0; line < 80; ++line) tall += "A line of a text taller than the screen.\n";
    struct Case {
        const char* what;
        std::string text;
        bool scrolls;
        int elided_rows;
        bool lists_names;
        bool path_on_one_line;
    };
    const Case cases[] = {
        {"names of 200 characters", question_about_files_named(200), false, 9, true, true},
        {"names of 51 characters", question_about_files_named(51), false, 9, true, true},
        {"names of 10 characters", question_about_files_named(10), false, 0, true, true},
        {"80 lines", tall, true, 0, false, true},
        {"a path of 100 characters", sentence_with_a_path_of(100), false, 0, false, true},
        {"a path of 400 characters", sentence_with_a_path_of(400), false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QRect screen, box_at;
        QList<QRect> buttons_at;
        bool scrolled = false;
        QStringList rows, shown, tips, prose;
        int tallest_row = 0;
        int line_height = 0;
        bool prose_overflows = false;
        bool prose_broken = false;
        when_shown([&](QMessageBox& box) {
            screen = box.screen()->availableGeometry();
            box_at = box.frameGeometry();
            for (QAbstractButton* button : box.buttons()) buttons_at.append(QRect(button->mapToGlobal(QPoint()), button->size()));
            const auto* text = box.findChild<QScrollArea*>();
            scrolled = text != nullptr && text->verticalScrollBar()->isVisible();
            for (const QLabel* label : box.findChildren<QLabel*>()) {
                if (label->wordWrap() && label->isVisibleTo(&box)) {
                    // A label wraps between words only: a wider word is cut off.
                    static const QRegularExpression between_words(QStringLiteral("[ \n\u200B]"));
                    for (const QString& word : label->text().split(between_words)) {
                        prose_overflows = prose_overflows || label->fontMetrics().horizontalAdvance(word) > label->width();
                    }
                    prose_broken = prose_broken || label->text().contains(QChar(0x200B));
                    prose.append(without_breaks(label->text()));
                    if (label->text() != without_breaks(label->text())) {
                        EXPECT_EQ(label->accessibleName(), without_breaks(label->text()));
                    }
                }
                if (!label->accessibleName().startsWith("• ")) continue;
                rows.append(label->accessibleName());
                shown.append(label->text());
                tips.append(label->toolTip());
                tallest_row = std::max(tallest_row, label->height());
                line_height = label->fontMetrics().height();
            }
            box.close();
        });
        ask_yes_no_cancel(boxes, {}, c.text);
        ASSERT_FALSE(screen.isEmpty());
        EXPECT_TRUE(screen.contains(box_at)) << box_at.x() << "," << box_at.y() << " " << box_at.width() << "x"
                                             << box_at.height();
        ASSERT_EQ(buttons_at.size(), 3);
        for (const QRect& button : buttons_at) EXPECT_TRUE(box_at.contains(button));
        EXPECT_EQ(scrolled, c.scrolls);
        EXPECT_FALSE(prose_overflows);
        EXPECT_EQ(prose_broken, !c.path_on_one_line);
        for (const QString& paragraph : prose) {
            EXPECT_NE(QString::fromStdString(c.text).indexOf(paragraph), -1) << paragraph.toStdString();
        }
        if (!c.lists_names) continue;
        // Nine names and the line that counts the other three.
        ASSERT_EQ(rows.size(), 9);
        EXPECT_LT(tallest_row, 2 * line_height);
        int elided = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_NE(QString::fromStdString(c.text).indexOf(rows[i]), -1) << rows[i].toStdString();
            if (shown[i] == rows[i]) continue;
            ++elided;
            EXPECT_TRUE(shown[i].contains(QChar(0x2026))) << shown[i].toStdString();
            EXPECT_TRUE(shown[i].contains("  \u2192  ")) << shown[i].toStdString();  // both names in sight
            EXPECT_EQ(tips[i], rows[i]);
        }
        EXPECT_EQ(elided, c.elided_rows);
    }
}

}  // namespace
}  // namespace quendrel
