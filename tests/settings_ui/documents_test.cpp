// Help, licences and links go to the desktop's opener; here a stand-in opener writes down what it
// was given.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/bundled_documents.h"
#include "settings_ui/callback_wiring.h"
#include "settings_ui/controller_fixture.h"
#include "settings_ui/recording_opener.h"
#include "win/settings_window_host.h"

namespace quendrel {
namespace {

using testing::ControllerFixture;
using testing::read_text;
using testing::write_text;

// Each test gets a window whose open requests go to the recording opener under the test folder.
class DocumentsTest : public ::testing::Test, public ControllerFixture {
protected:
    void SetUp() override { host = attach_window(); }

    // Compared against one line per opening in order, so opened(2) holds the first and second
    // paths.
    std::string opened(int count) { return opener.opened(count); }

    // The licences and links are About's.
    void open_about() {
        emit host->window().show_about();
        run_posted_work();
    }

    testing::RecordingOpener opener{folder.path()};
    std::shared_ptr<SettingsWindowHost> host;
};

TEST_F(DocumentsTest, HelpIsWrittenIntoTheDataFolderInTheCurrentLanguageAndOpened) {
    emit host->window().open_help();
    run_posted_work();
    // The help page is copied from the bundled document into the data folder, then that copy is
    // opened.
    const auto english = folder / "config/Quendrel/Help.html";
    EXPECT_EQ(opened(1), english.string() + "\n");
    EXPECT_EQ(read_text(english), bundled_document("Help.html"));

    // In German the help is written as Hilfe.html, leaving the English copy as bundled.
    core.text_language->choose(UiLanguage::German);
    emit host->window().open_help();
    run_posted_work();
    EXPECT_EQ(opened(2), english.string() + "\n" + (folder / "config/Quendrel/Hilfe.html").string() + "\n");
    EXPECT_EQ(read_text(english), bundled_document("Help.html"));
}

TEST_F(DocumentsTest, LicencesAreOpened) {
    open_about();
    emit host->window().open_license();
    run_posted_work();
    EXPECT_EQ(opened(1), (folder / "config/Quendrel/LICENSE.txt").string() + "\n");
    emit host->window().open_third_party_licenses();
    run_posted_work();
    EXPECT_NE(opened(2).find("THIRD-PARTY-LICENSES.txt"), std::string::npos);
}

// No application is set up for the help page or the link: the opener says so (xdg-open's 3), and a
// box tells the user.
TEST_F(DocumentsTest, WhatNothingOpensIsReportedInABoxOverTheWindow) {
    // An xdg-open that exits with 3 stands first on the test's path, so every opening fails.
    write_text(folder / "bin/xdg-open", "#!/bin/sh\nexit 3\n");
    emit host->window().open_help();
    // The failure box arrives without run_posted_work, so the test waits up to 20 s for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.shown.size() == 1; }, 20000));
    open_about();
    emit host->window().open_url("https://example.org/quendrel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.shown.size() == 2; }, 20000));
    EXPECT_EQ(boxes.shown[0].text, "Could not open " + (folder / "config/Quendrel/Help.html").string() +
                                             ": no application of the desktop opened it.");
    EXPECT_EQ(boxes.shown[1].text, "Could not open https://example.org/quendrel: no application of the desktop opened it.");
    EXPECT_EQ(boxes.shown[0].level, BoxLevel::Error);
}

TEST_F(DocumentsTest, OnlyHttpsLinksReachTheOpener) {
    open_about();
    // Of the three links, only the lower-case https one is passed to the opener.
    emit host->window().open_url("http://example.org/");
    emit host->window().open_url("HTTPS://example.org/");
    emit host->window().open_url("https://example.org/quendrel");
    run_posted_work();
    EXPECT_EQ(opened(1), "https://example.org/quendrel\n");
}

}  // namespace
}  // namespace quendrel
