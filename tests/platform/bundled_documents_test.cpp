/*
 * Tests open_bundled_document, which writes a built-in document into a folder only when it is
 * missing or differs, replaces a link instead of following it, prefers a copy beside the program
 * only when asked, and reports write and open failures in the UI language. A fake xdg-open records
 * what would be opened. The fixture's open() collects reports in a vector instead of showing them,
 * and inode() tells whether a file was replaced. The last tests check the built-in documents and
 * the icon resources themselves.
 */
#include "platform/bundled_documents.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include "core_application.h"
#include "fake_programs.h"
#include "base/ui_language.h"
#include "platform/desktop_open.h"
#include "platform/executable.h"
#include "support/real_files.h"

namespace quendrel {
namespace {

using testing::Call;
using testing::read_text;
using testing::TempFolder;
using testing::write_text;

class BundledDocumentsTest : public ::testing::Test {
protected:
    // Points the session bus at a path that does not exist and puts a fake xdg-open in place that
    // records each call.
    void SetUp() override {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        fakes.add("xdg-open");
    }
    // The fake xdg-open's recorded calls; count is passed on to fakes.calls, and a test that opens
    // twice passes 2.
    std::vector<Call> opened(std::size_t count = 1) { return fakes.calls("xdg-open", count); }

    // Collects what the documents report instead of showing it.
    void open(const std::string& name, bool prefer_beside_exe, const std::filesystem::path& folder,
              UiLanguage language = UiLanguage::English) {
        // The lambda captures this, so reports must still exist whenever the document code calls
        // it, even after the opener ends.
        open_bundled_document(testing::real_files(), language, name, content, prefer_beside_exe, folder,
                              [this](const std::string& text) { reports.push_back(text); });
    }

    // Uses lstat, so a link gives its own inode, not its target's; on failure the zeroed struct
    // gives 0. An unchanged number shows the file was not replaced.
    static ino_t inode(const std::filesystem::path& path) {
        struct stat info {};
        ::lstat(path.c_str(), &info);
        return info.st_ino;
    }

    std::vector<std::string> reports;  // outlives the application, which ends what still runs
    testing::CoreApplication app;       // the opener's end is watched in its event loop
    testing::FakePrograms fakes;
    TempFolder data;
    const std::string content = "<html>help</html>\n";
};

TEST_F(BundledDocumentsTest, AMissingDocumentIsWrittenAndOpened) {
    // The Quendrel subfolder does not exist yet, so the write must create it too.
    open("Help.html", false, data / "Quendrel");
    EXPECT_EQ(read_text(data / "Quendrel" / "Help.html"), content);
    EXPECT_EQ(opened(), std::vector<Call>{Call{(data / "Quendrel" / "Help.html").string()}});
    EXPECT_TRUE(reports.empty());
}

TEST_F(BundledDocumentsTest, AnUnchangedDocumentIsOpenedWithoutWriting) {
    write_text(data / "Help.html", content);
    ino_t before = inode(data / "Help.html");
    // Equal inodes before and after show the matching file was only opened, not written again.
    open("Help.html", false, data.path());
    EXPECT_EQ(inode(data / "Help.html"), before);
    EXPECT_EQ(opened(), std::vector<Call>{Call{(data / "Help.html").string()}});
}

TEST_F(BundledDocumentsTest, AnEditedDocumentIsReplacedByTheBuiltInOne) {
    write_text(data / "Help.html", "edited by the user");
    open("Help.html", false, data.path());
    EXPECT_EQ(read_text(data / "Help.html"), content);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.path()), {}), 1);  // no temporary file left
}

TEST_F(BundledDocumentsTest, ALinkInPlaceOfTheDocumentIsReplacedNotFollowed) {
    TempFolder elsewhere;
    write_text(elsewhere / "victim", "keep");
    // The document's place holds a link to a file outside the data folder.
    std::filesystem::create_symlink(elsewhere / "victim", data / "LICENSE.txt");
    open("LICENSE.txt", false, data.path());
    EXPECT_EQ(read_text(elsewhere / "victim"), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(data / "LICENSE.txt"));
    EXPECT_EQ(read_text(data / "LICENSE.txt"), content);
}

TEST_F(BundledDocumentsTest, AFileBesideTheProgramIsPreferredOnlyWhenAskedFor) {
    // The process id keeps this name apart from other runs that share the program's folder.
    std::string name = "beside-" + std::to_string(::getpid()) + ".txt";
    std::filesystem::path beside = executable_path()->parent_path() / name;
    write_text(beside, "beside the program");
    open(name, true, data.path());
    EXPECT_EQ(opened(), std::vector<Call>{Call{beside.string()}});
    // Opened where it lies, so nothing is copied into the data folder.
    EXPECT_FALSE(std::filesystem::exists(data / name));
    open(name, false, data.path());
    // The second call opens the copy written into the data folder.
    EXPECT_EQ(opened(2).back(), Call{(data / name).string()});
    std::filesystem::remove(beside);
}

TEST_F(BundledDocumentsTest, AFailedWriteShowsTheErrorAndOpensNothing) {
    // A plain file stands where the folder should be, so each write fails: once in English, once
    // in German.
    write_text(data / "not-a-folder", "x");
    for (bool english : {true, false}) {
        open("Hilfe.html", false, data / "not-a-folder", english ? UiLanguage::English : UiLanguage::German);
    }
    std::string path = (data / "not-a-folder" / "Hilfe.html").string();
    EXPECT_EQ(reports, (std::vector<std::string>{"Could not write Hilfe.html to " + path + ".",
                                                 "Hilfe.html konnte nicht nach " + path + " geschrieben werden."}));
    open_path(data / "marker", [] {});  // proves the opener works, and that it was not called before
    EXPECT_EQ(opened(), std::vector<Call>{Call{(data / "marker").string()}});
}

TEST_F(BundledDocumentsTest, ADocumentNothingOpensIsReported) {
    fakes.add("xdg-open", "exit 3");  // xdg-open's answer when no application is set up for the file
    open("Help.html", false, data.path());
    // The report comes only after the fake exits, so the event loop runs until it arrives or 20
    // 000 ms pass.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.empty(); }, 20000));
    EXPECT_EQ(reports, std::vector<std::string>{"Could not open " + (data / "Help.html").string() +
                                                ": no application of the desktop opened it."});
}

TEST(BuiltInDocuments, AllFourAreBuiltInAndTheHelpPageFollowsTheLanguage) {
    for (const char* name : {"Help.html", "Hilfe.html", "LICENSE.txt", "THIRD-PARTY-LICENSES.txt"})
        EXPECT_GT(bundled_document(name).size(), 1000u) << name;
    // An unknown name yields an empty document.
    EXPECT_TRUE(bundled_document("nothing.txt").empty());
    EXPECT_EQ(help_document_name(UiLanguage::German), "Hilfe.html");
    EXPECT_EQ(help_document_name(UiLanguage::English), "Help.html");
}

TEST(BuiltInDocuments, TheHelpPagesAreSelfContainedWithPicturesInside) {
    for (const char* name : {"Help.html", "Hilfe.html"}) {
        std::string page = bundled_document(name);
        EXPECT_NE(page.find("<style>"), std::string::npos) << name;
        EXPECT_NE(page.find("<svg"), std::string::npos) << name;
        // Nothing may be fetched from outside: no linked stylesheets, scripts or remote sources.
        for (const char* outside : {"<link", "<script", "src=\"http", "url(http", "<img src=\"http"})
            EXPECT_EQ(page.find(outside), std::string::npos) << name << " loads " << outside;
    }
}

TEST(BuiltInIcon, EverySizeIsASquareWithTransparentCorners) {
    for (int size : {16, 20, 24, 32, 40, 48, 64, 256}) {
        QImage icon(QStringLiteral(":/quendrel/icons/quendrel-%1.png").arg(size));
        ASSERT_FALSE(icon.isNull()) << size;
        EXPECT_EQ(icon.size(), QSize(size, size));
        EXPECT_TRUE(icon.hasAlphaChannel());
        // Corner (0,0) is fully transparent. The point halfway across and a quarter down, for
        // example (8, 4) at size 16, is fully opaque.
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << size;
        EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 4)), 255) << size;
    }
}

}  // namespace
}  // namespace quendrel
