/*
 * Reads documents compiled into the program's Qt resources and opens them with the desktop. A copy
 * beside the executable is used when the caller prefers it and one exists there. Otherwise the
 * copy in the data folder is used, and it is written first when its bytes differ from the bundled
 * content. Failing to write or to open reaches the caller only through `report`, as a text in the
 * chosen language.
 */
#include "platform/bundled_documents.h"

#include <QFile>

#include "base/ui_language.h"
#include "platform/desktop_open.h"
#include "platform/executable.h"
#include "platform/linux/replace_file.h"
#include "platform/make_folders.h"

namespace quendrel {
namespace {

bool is_file(const std::filesystem::path& path) {
    // The error_code form turns a missing or unreadable path into false instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool holds(FileOps& files, const std::filesystem::path& path, std::string_view content) {
    // A file that cannot be read counts like one with other content, so it gets rewritten.
    const auto bytes = files.read_file(path);
    return bytes && bytes.value() == content;
}

bool written(FileOps& files, const std::filesystem::path& path, std::string_view content) {
    return make_folders(files, path.parent_path()).ok() && replace_file(files, path, content).ok();
}

}  // namespace

std::string bundled_document(std::string_view file_name) {
    QFile file(QStringLiteral(":/quendrel/documents/") + QString::fromUtf8(file_name.data(), static_cast<qsizetype>(file_name.size())));
    // A name not in the resources yields an empty string, the same as an empty document.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

std::string help_document_name(UiLanguage language) { return bilingual(language, "Hilfe.html", "Help.html"); }

void open_bundled_document(FileOps& files, UiLanguage language, const std::string& file_name, std::string_view content,
                           bool prefer_beside_exe, const std::filesystem::path& data_folder,
                           const ErrorReport& report) {
    // The failure callback copies `report` and `path`, because the opener may end and call it
    // after this function has returned.
    const auto open = [&report, language](const std::filesystem::path& path) {
        open_path(path, [report, path, language] { report(not_opened_text(language, path.string())); });
    };
    if (prefer_beside_exe) {
        std::optional<std::filesystem::path> exe = executable_path();
        if (exe && is_file(exe->parent_path() / file_name)) {
            open(exe->parent_path() / file_name);
            return;
        }
    }
    std::filesystem::path path = data_folder / file_name;
    // The write is skipped when the file already holds exactly `content`, so an unchanged help
    // page is opened as it is.
    if (holds(files, path, content) || written(files, path, content)) {
        open(path);
        return;
    }
    report(bilingual(language, file_name + " konnte nicht nach " + path.string() + " geschrieben werden.",
                     "Could not write " + file_name + " to " + path.string() + "."));
}

}  // namespace quendrel
