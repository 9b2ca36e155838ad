// The real choosers on the offscreen platform; a timer plays the user.

#include "platform/file_pickers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <map>

#include "base/ui_language.h"
#include "platform/clock.h"
#include "platform/core_context.h"
#include "platform/fake/fake_termination.h"
#include "platform/qt_translations.h"
#include "support/real_files.h"
#include "support/temp_folder.h"

namespace quendrel {
namespace {

using testing::TempFolder;
using testing::write_text;
namespace fs = std::filesystem;

class RealPickersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "file_pickers_test";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
    }

    // The suites after this one make an application of their own, on their own platform.
    static void TearDownTestSuite() {
        delete app;
        app = nullptr;
    }

    // Runs `act` on the chooser once it is shown, remembering what it looked like.
    void when_shown(std::function<void(QFileDialog&)> act) {
        QTimer::singleShot(0, [this, act = std::move(act)] { poll(act); });
    }

    void poll(const std::function<void(QFileDialog&)>& act) {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            QTimer::singleShot(5, [this, act] { poll(act); });
            return;
        }
        title = dialog->windowTitle().toStdString();
        mode = dialog->fileMode();
        start = dialog->directory().absolutePath().toStdString();
        act(*dialog);
    }

    // The rows the chooser lists in its folder: each entry's name with the texts of its columns.
    static std::map<QString, QStringList> listed(const QFileDialog& dialog) {
        const auto* view = dialog.findChild<QTreeView*>("treeView");
        const QAbstractItemModel* model = view->model();
        std::map<QString, QStringList> rows;
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            QStringList columns;
            for (int column = 0; column < model->columnCount(view->rootIndex()); ++column)
                columns.append(model->index(row, column, view->rootIndex()).data().toString());
            rows[columns.front()] = columns;
        }
        return rows;
    }

    // What the chooser lists once it has read its folder far enough to show `entry`.
    static std::map<QString, QStringList> listed_with(const QFileDialog& dialog, const QString& entry) {
        (void)QTest::qWaitFor([&] { return listed(dialog).contains(entry); }, 20000);
        return listed(dialog);
    }

    static inline QApplication* app = nullptr;
    const CoreContext core{system_clock(), testing::real_files(), testing::unrequested_termination(), {}};
    SystemFilePickers pickers{core};
    TempFolder folder;
    std::string title;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    fs::path start;
};

TEST_F(RealPickersTest, AChosenFileComesBackWithTheChoosersTitleAndStartFolder) {
    write_text(folder / "start/a.conf", "a");
    when_shown([&](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString((folder / "start/a.conf").string()));
        static_cast<QDialog&>(dialog).accept();  // as the Open button does
    });
    const auto chosen = pick_one(pickers, BoxParent(), PickKind::File, "Choose file for this set", folder / "start");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, folder / "start/a.conf");
    EXPECT_EQ(title, "Choose file for this set");
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    EXPECT_EQ(start, folder / "start");
}

TEST_F(RealPickersTest, FoldersAndSeveralFilesHaveTheirOwnModes) {
    fs::create_directories(folder / "profile");
    when_shown([&](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString((folder / "profile").string()));
        static_cast<QDialog&>(dialog).accept();  // as the Open button does
    });
    const auto chosen = pick_one(pickers, BoxParent(), PickKind::Folder, "Choose original folder", folder.path());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, folder / "profile");
    EXPECT_EQ(mode, QFileDialog::Directory);

    when_shown([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_TRUE(pick_files(pickers, BoxParent(), "Choose original file").empty());
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);
}

// Every text the chooser shows on its labels and buttons, without mnemonic marks.
QStringList texts_of(const QFileDialog& dialog) {
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) texts.append(label->text().remove('&'));
    for (const QPushButton* button : dialog.findChildren<QPushButton*>()) texts.append(button->text().remove('&'));
    return texts;
}

// Qt's own texts come from Qt's installed translations and follow the language from one chooser to the
// next.
TEST_F(RealPickersTest, TheChoosersTextsFollowTheLanguage) {
    const QtTranslations translations(core);
    for (bool english : {false, true, false}) {
        core.text_language->choose(english ? UiLanguage::English : UiLanguage::German);
        QStringList texts;
        when_shown([&](QFileDialog& dialog) {
            texts = texts_of(dialog);
            dialog.reject();
        });
        pick_files(pickers, BoxParent(), "Choose original file");
        EXPECT_EQ(texts.contains("Abbrechen"), !english) << texts.join(", ").toStdString();
        EXPECT_EQ(texts.contains("Dateiname:"), !english) << texts.join(", ").toStdString();
        EXPECT_EQ(texts.contains("Cancel"), english) << texts.join(", ").toStdString();
    }
}

// A home for one test: HOME names it.
class HomeForTest {
public:
    explicit HomeForTest(const fs::path& home) : before_(std::getenv("HOME") ? std::getenv("HOME") : "") {
        ::setenv("HOME", home.c_str(), 1);
    }
    ~HomeForTest() { ::setenv("HOME", before_.c_str(), 1); }
    HomeForTest(const HomeForTest&) = delete;
    HomeForTest& operator=(const HomeForTest&) = delete;

private:
    std::string before_;
};

// Originals are chosen with no start folder: the choosers open in the home, where config files lie,
// and list its dot files and dot folders.
TEST_F(RealPickersTest, WithoutAStartFolderTheChoosersOpenInTheHomeAndListHiddenEntries) {
    write_text(folder / "home/.gamerc", "rc");
    write_text(folder / "home/.config/game/settings.ini", "ini");
    const HomeForTest home(folder / "home");
    for (PickKind kind : {PickKind::Files, PickKind::Folder}) {
        std::map<QString, QStringList> rows;
        when_shown([&](QFileDialog& dialog) {
            rows = listed_with(dialog, ".config");
            dialog.reject();
        });
        (void)pickers.pick(BoxParent(), kind, "Choose", {});
        EXPECT_EQ(start, folder / "home");
        EXPECT_TRUE(rows.contains(".config"));
        EXPECT_EQ(rows.contains(".gamerc"), kind == PickKind::Files);
    }
}

// A set's version that is gone: its chooser opens in the nearest folder above it that is there.
TEST_F(RealPickersTest, AStartFolderThatIsGoneOpensTheNearestFolderAboveIt) {
    fs::create_directories(folder / "sets");
    when_shown([](QFileDialog& dialog) { dialog.reject(); });
    (void)pick_one(pickers, BoxParent(), PickKind::File, "Choose replacement file", folder / "sets/gone/deeper");
    EXPECT_EQ(start, folder / "sets");
}

// Sizes and dates read as the program's language writes them, whatever the system's locale.
TEST_F(RealPickersTest, SizesAndDatesFollowTheLanguage) {
    write_text(folder / "day.conf", std::string(1536, 'x'));
    const QDateTime modified(QDate(2021, 3, 4), QTime(5, 6));
    QFile file(QString::fromStdString((folder / "day.conf").string()));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();
    for (bool english : {false, true}) {
        core.text_language->choose(english ? UiLanguage::English : UiLanguage::German);
        QStringList day;
        when_shown([&](QFileDialog& dialog) {
            day = listed_with(dialog, "day.conf")["day.conf"];
            dialog.reject();
        });
        (void)pickers.pick(BoxParent(), PickKind::Files, "Choose original file", folder.path());
        ASSERT_EQ(day.size(), 4) << day.join(" | ").toStdString();
        EXPECT_EQ(day[1].contains("1,5"), !english) << day[1].toStdString();
        EXPECT_EQ(day[1].contains("1.5"), english) << day[1].toStdString();
        EXPECT_EQ(day[3].contains("04.03.21"), !english) << day[3].toStdString();
    }
}

}  // namespace
}  // namespace quendrel
