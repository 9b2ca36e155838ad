#include "platform/message_boxes.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVersionNumber>
#include <QFontMetricsF>
#include <QWindow>
#include <functional>

#include "base/ui_language.h"
#include "platform/clock.h"
#include "platform/core_context.h"
#include "display_library.h"
#include "platform/fake/fake_termination.h"
#include "platform/linux/box_fitting.h"
#include "platform/linux/box_text.h"
#include "platform/linux/qt_names.h"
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

// Whether a paragraph's lines break a word (a path): a line but the last that ends neither at a blank
// nor at a line break of the text.
bool breaks_a_word(const QStringList& lines) {
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].endsWith(QLatin1Char(' ')) && !lines[i].endsWith(QLatin1Char('\n'))) return true;
    }
    return false;
}

// Whether each line but the last ends where a line may: at a blank, a line break, or after a "/".
bool ends_where_lines_may(const QStringList& lines) {
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!QStringLiteral(" \n/").contains(lines[i].back())) return false;
    }
    return true;
}

// On the offscreen platform's 800×600 screen, whatever the text: the box lies on the screen with its
// buttons, a text taller than the screen scrolls, each row of a list of names stays one line, elided
// where it is too long, with its whole text as its tooltip and its name for a screen reader, and a
// sentence is shown whole: a path in it on one line where the screen is wide enough, else broken.
TEST_F(RealBoxesTest, ABoxFitsItsScreenWhateverItsTextHolds) {
    if (!relies_on_qt_names()) GTEST_SKIP() << "this build leaves the box to the toolkit's layout";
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
        bool breaks_where_lines_may_end = true;
        when_shown([&](QMessageBox& box) {
            screen = box.screen()->availableGeometry();
            box_at = box.frameGeometry();
            for (QAbstractButton* button : box.buttons()) buttons_at.append(QRect(button->mapToGlobal(QPoint()), button->size()));
            const auto* text = box.findChild<QScrollArea*>();
            scrolled = text != nullptr && text->verticalScrollBar()->isVisible();
            for (const BoxText* paragraph : box.findChildren<BoxText*>()) {
                if (paragraph->accessibleName().startsWith("• ")) {
                    rows.append(paragraph->accessibleName());
                    shown.append(paragraph->text());
                    tips.append(paragraph->toolTip());
                    tallest_row = std::max(tallest_row, paragraph->height());
                    line_height = paragraph->fontMetrics().height();
                    continue;
                }
                // Every line in sight, and the text as written: what is shown, copied and read.
                const QStringList lines = paragraph->shown_lines();
                for (const QString& line : lines) {
                    prose_overflows = prose_overflows ||
                                      paragraph->fontMetrics().horizontalAdvance(line.trimmed()) > paragraph->width();
                }
                prose_broken = prose_broken || breaks_a_word(lines);
                breaks_where_lines_may_end = breaks_where_lines_may_end && ends_where_lines_may(lines);
                EXPECT_EQ(lines.join(QString()), paragraph->text());
                EXPECT_EQ(paragraph->accessibleName(), paragraph->text());
                prose.append(paragraph->text());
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
        EXPECT_TRUE(breaks_where_lines_may_end);
        ASSERT_FALSE(prose.isEmpty());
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


// Where the lines of a paragraph begin: between words, in a word too wide for a line after the "/" of
// each folder (never inside a name, nor between two "/"), between characters only in a part wider
// than a line, and after each line break of the text.
TEST_F(RealBoxesTest, LinesBreakBetweenWordsAndAfterTheFoldersOfAPath) {
    // Every character of a fixed-width font is as wide as the next: a line holds `columns` of them.
    const QFontMetricsF metrics(QFont(QStringLiteral("DejaVu Sans Mono")));
    ASSERT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")), metrics.horizontalAdvance(QStringLiteral("MMMM")));
    struct Case {
        const char* text;
        int columns;
        QStringList lines;
    };
    const Case cases[] = {
        {"Could not read it", 14, {"Could not read ", "it"}},  // a blank ending a line hangs past it
        {"Could not read it", 17, {"Could not read it"}},
        {"read /home/my-folder/file-name.ini now", 16, {"read /home/", "my-folder/", "file-name.ini ", "now"}},
        {"//server//share/x", 16, {"//server//share/", "x"}},
        {"/abcdefghij/x", 4, {"/abc", "defg", "hij/", "x"}},
        {"one\ntwo three", 9, {"one\n", "two three"}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QList<int> starts =
            line_starts(text, metrics, c.columns * metrics.horizontalAdvance(QLatin1Char('m')) + 0.5);
        QStringList lines;
        for (qsizetype i = 0; i < starts.size(); ++i) {
            lines.append(text.mid(starts[i], (i + 1 < starts.size() ? starts[i + 1] : text.size()) - starts[i]));
        }
        EXPECT_EQ(lines.join(QLatin1Char('|')), c.lines.join(QLatin1Char('|'))) << c.text;
    }
}

// A path deep in folders whose names hold "-", "_" and ".", too long for a line of any box.
QString long_path() {
    QString path = QStringLiteral("/home/some-one");
    for (int part = 0; path.size() < 300; ++part) {
        path += QStringLiteral("/my-config_folder.v%1").arg(part);
    }
    return path + QStringLiteral("/settings.file-name.ini");
}

// The widget that shows the paragraph holding `path`: the box's own text, or the toolkit's label
// where this build leaves the box to the toolkit's layout.
QWidget* paragraph_with(const QMessageBox& box, const QString& path) {
    for (BoxText* text : box.findChildren<BoxText*>()) {
        if (text->text().contains(path)) return text;
    }
    for (QLabel* label : box.findChildren<QLabel*>()) {
        if (label->isVisible() && label->text().contains(path)) return label;
    }
    return nullptr;
}

// Drags the mouse over the whole of `widget`, as a user selects a text.
void select_by_dragging(QWidget& widget) {
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    QMouseEvent move(QEvent::MouseMove, QPointF(widget.width() - 1, widget.height() - 1),
                     widget.mapToGlobal(QPointF(widget.width() - 1, widget.height() - 1)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(widget.width() - 1, widget.height() - 1));
}

// The entry of the text's menu that reads `label`, the menu opened with the right mouse button.
QAction* menu_entry(QWidget& text, const QString& label) {
    QContextMenuEvent opened(QContextMenuEvent::Mouse, QPoint(2, 2), text.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&text, &opened);
    for (QMenu* menu : text.findChildren<QMenu*>()) {
        if (!menu->isVisible()) continue;
        for (QAction* entry : menu->actions()) {
            if (entry->text() == label) return entry;
        }
    }
    return nullptr;
}

struct CopiedCase {
    const char* language;
    const char* sentence;  // {} = the path
    const char* copy;
    const char* select_all;
};

void PrintTo(const CopiedCase& c, std::ostream* os) { *os << c.language; }

class BoxTextAsWritten : public RealBoxesTest, public ::testing::WithParamInterface<CopiedCase> {};

// What a user copies from a box, or hears from it, is the sentence as written, the path in it whole
// and without a character more, though the path does not fit a line: selected with the mouse and
// copied with the copy key, or through the text's menu. The lines end between words or after a "/"
// of the path, never inside a folder's name.
TEST_P(BoxTextAsWritten, IsWhatIsCopiedAndRead) {
    const CopiedCase& c = GetParam();
    core.text_language->choose(std::string(c.language) == "en" ? UiLanguage::English : UiLanguage::German);
    const QString sentence = QString::fromUtf8(c.sentence).replace(QStringLiteral("{}"), long_path());
    QString copied_by_key, copied_by_menu, read, shown;
    QStringList lines;
    bool focus_on_a_button = false;
    when_shown([&](QMessageBox& box) {
        box.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        QWidget* paragraph = paragraph_with(box, long_path());
        ASSERT_NE(paragraph, nullptr);
        read = QAccessible::queryAccessibleInterface(paragraph)->text(QAccessible::Name);
        if (const auto* text = qobject_cast<BoxText*>(paragraph)) lines = text->shown_lines();
        QGuiApplication::clipboard()->clear();
        select_by_dragging(*paragraph);
        QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
        copied_by_key = QGuiApplication::clipboard()->text();
        focus_on_a_button = qobject_cast<QPushButton*>(QApplication::focusWidget()) != nullptr;
        if (qobject_cast<BoxText*>(paragraph) != nullptr) {
            QGuiApplication::clipboard()->clear();
            if (QAction* all = menu_entry(*paragraph, QString::fromUtf8(c.select_all))) all->trigger();
            if (QAction* copy = menu_entry(*paragraph, QString::fromUtf8(c.copy))) copy->trigger();
            copied_by_menu = QGuiApplication::clipboard()->text();
        }
        box.close();
    });
    const QString text = sentence + QStringLiteral("\n\nSecond paragraph.");
    ask_yes_no_cancel(boxes, {}, text.toStdString());
    // The toolkit's one label holds the whole text where the box keeps the toolkit's layout.
    const QString paragraph = relies_on_qt_names() ? sentence : text;
    EXPECT_EQ(copied_by_key, paragraph);
    EXPECT_EQ(read, paragraph);
    EXPECT_TRUE(focus_on_a_button);
    if (!relies_on_qt_names()) return;  // and the toolkit breaks its lines
    EXPECT_EQ(copied_by_menu, sentence);
    EXPECT_GT(lines.size(), 2);
    EXPECT_EQ(lines.join(QString()), sentence);
    EXPECT_TRUE(ends_where_lines_may(lines)) << lines.join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, BoxTextAsWritten,
                         ::testing::Values(CopiedCase{"en", "Could not read {}: Permission denied", "&Copy", "Select All"},
                                           CopiedCase{"de", "{} konnte nicht gelesen werden: Zugriff verweigert",
                                                      "&Kopieren", "Alles auswählen"}),
                         [](const auto& info) { return std::string(info.param.language); });

// In a box only the buttons take the focus: its texts neither take it nor offer to, and the row of
// buttons reports no focus of its own while one of its buttons has it.
TEST_F(RealBoxesTest, OnlyTheButtonsTakeTheFocus) {
    for (const std::string& text : {std::string("Delete config set “Fast”?\n\nIf it is active, the original files "
                                                 "will be restored first."),
                                    question_about_files_named(40)}) {
        SCOPED_TRACE(text);
        QStringList focusable, focused, offers_focus;
        int texts = 0;
        when_shown([&](QMessageBox& box) {
            box.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
            QTest::keyClick(&box, Qt::Key_Tab);
            QList<QWidget*> all = box.findChildren<QWidget*>();
            for (QWidget* widget : all) {
                if (!widget->isVisible()) continue;
                QAccessibleInterface* element = QAccessible::queryAccessibleInterface(widget);
                if (element == nullptr) continue;
                const QString seen = QString::fromLatin1(widget->metaObject()->className()) + " " +
                                     element->text(QAccessible::Name);
                if (element->role() == QAccessible::StaticText) ++texts;
                if (element->state().focusable) focusable << seen;
                if (element->state().focused) focused << seen;
                if (const QAccessibleActionInterface* actions = element->actionInterface()) {
                    if (actions->actionNames().contains(QAccessibleActionInterface::setFocusAction())) offers_focus << seen;
                }
            }
            box.close();
        });
        ask_yes_no_cancel(boxes, {}, text);
        EXPECT_GE(texts, relies_on_qt_names() ? 2 : 1);  // the toolkit's one label, where it lays the box out
        for (const QStringList* list : {&focusable, &offers_focus}) {
            for (const QString& seen : *list) EXPECT_TRUE(seen.startsWith("QPushButton ")) << seen.toStdString();
        }
        EXPECT_EQ(focusable.size(), 3);
        ASSERT_EQ(focused.size(), 1) << focused.join('\n').toStdString();
        EXPECT_TRUE(focused[0].startsWith("QPushButton ")) << focused[0].toStdString();
    }
}

struct MissingPartCase {
    const char* name;
};

void PrintTo(const MissingPartCase& c, std::ostream* os) { *os << c.name; }

class BoxPartNotFound : public RealBoxesTest, public ::testing::WithParamInterface<MissingPartCase> {};

// Where a part of the toolkit's box is not found by the name Qt 6.4 gives it, the box is not laid out
// anew on guesses: it keeps the toolkit's layout, and stderr says which part was missing.
TEST_P(BoxPartNotFound, IsSaidAndTheBoxKeepsTheToolkitsLayout) {
    if (!relies_on_qt_names()) GTEST_SKIP() << "this build never looks for the toolkit's parts";
    QMessageBox box(QMessageBox::Warning, "Quendrel", "Could not read " + long_path(), QMessageBox::Ok);
    QObject* part = box.findChild<QObject*>(QString::fromLatin1(GetParam().name));
    ASSERT_NE(part, nullptr) << "Qt names no part of its box " << GetParam().name;
    part->setObjectName(QStringLiteral("renamed"));
    ::testing::internal::CaptureStderr();
    const bool fitted = fit_box_to_screen(box, UiLanguage::English);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fitted);
    EXPECT_NE(said.find(GetParam().name), std::string::npos) << said;
    EXPECT_TRUE(box.findChildren<BoxText*>().isEmpty());
    EXPECT_EQ(box.findChild<QScrollArea*>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Names, BoxPartNotFound,
                         ::testing::Values(MissingPartCase{"qt_msgbox_label"}, MissingPartCase{"qt_msgboxex_icon_label"},
                                           MissingPartCase{"qt_msgbox_buttonbox"}));

// Qt's box is laid out anew by the names of its parts only in a build made for the Qt they were
// tested with, 6.4, while that Qt runs, and unless the build asked to do without them; every box then
// finds its parts.
TEST_F(RealBoxesTest, TheToolkitsPartsAreReliedOnOnlyOnTheQtTheyWereTestedWith) {
#ifdef QUENDREL_QT_NAMES_ASKED_OFF
    const bool asked_off = true;
#else
    const bool asked_off = false;
#endif
    const QVersionNumber running = QVersionNumber::fromString(QString::fromLatin1(qVersion()));
    const bool tested = QT_VERSION_MAJOR == 6 && QT_VERSION_MINOR == 4 && running.majorVersion() == 6 &&
                        running.minorVersion() == 4;
    EXPECT_EQ(relies_on_qt_names(), tested && !asked_off) << "Qt " << qVersion();
    QMessageBox box(QMessageBox::Warning, "Quendrel", "Could not read " + long_path(), QMessageBox::Ok);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(fit_box_to_screen(box, UiLanguage::English), relies_on_qt_names());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(box.findChildren<BoxText*>().isEmpty(), !relies_on_qt_names());
}

}  // namespace
}  // namespace quendrel
