// The real choosers on the offscreen platform; a timer plays the user.

#include "platform/file_pickers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "base/ui_language.h"
#include "platform/clock.h"
#include "platform/core_context.h"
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

    static inline QApplication* app = nullptr;
    SystemFilePickers pickers;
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
    const CoreContext core{system_clock(), testing::real_files(), {}};
    const QtTranslations translations(core);
    for (bool english : {false, true, false}) {
        core.text_language.store(english ? UiLanguage::English : UiLanguage::German);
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

}  // namespace
}  // namespace quendrel
