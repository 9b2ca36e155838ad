// The German texts speak to the user one way, as "du", wherever a user meets them: the messages and
// labels of the program, the window's QML and the documents it ships.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace quendrel {
namespace {

namespace fs = std::filesystem;

// Where a German text may stand: the sources of the program and its window, and its own documents.
bool holds_texts(const fs::path& file) {
    static const std::vector<std::string> kinds{".cpp", ".h", ".qml", ".js", ".html", ".txt"};
    // The notices of other makers' components are theirs, and English.
    if (file.filename() == "THIRD-PARTY-LICENSES.txt") return false;
    for (const std::string& kind : kinds) {
        if (file.extension() == kind) return true;
    }
    return false;
}

// The texts read: every file under the folders named.
std::vector<fs::path> text_files(const std::vector<std::string>& folders) {
    std::vector<fs::path> files;
    for (const std::string& folder : folders) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(QUENDREL_SOURCE_DIR) / folder)) {
            if (entry.is_regular_file() && holds_texts(entry.path())) files.push_back(entry.path());
        }
    }
    return files;
}

// The pronoun of the polite address and its forms are capitalized in German only when they address
// the reader, or at the start of a sentence, where a reader takes them for the polite address too.
TEST(GermanTexts, AddressTheUserAsDuEverywhere) {
    static const std::regex polite(R"(\b(Sie|Ihnen|Ihr|Ihre|Ihrem|Ihren|Ihrer|Ihres)\b)");
    const std::vector<fs::path> files = text_files({"src", "ui", "resources/documents"});
    std::set<std::string> names;
    for (const fs::path& file : files) {
        names.insert(file.filename().string());
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (std::regex_search(line, polite)) {
                ADD_FAILURE() << file.lexically_relative(QUENDREL_SOURCE_DIR).string() << ":" << number << ": " << line;
            }
        }
    }
    for (const char* read : {"Hilfe.html", "LICENSE.txt", "Main.qml", "command_line.cpp", "record_checks.cpp"}) {
        EXPECT_TRUE(names.count(read)) << read;
    }
}

}  // namespace
}  // namespace quendrel
