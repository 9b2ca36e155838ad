#include "platform/file_pickers.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QWindow>

#include "platform/linux/box_accessibility.h"

namespace quendrel {
namespace {

QFileDialog::FileMode mode_of(PickKind kind) {
    switch (kind) {
        case PickKind::File: return QFileDialog::ExistingFile;
        case PickKind::Files: return QFileDialog::ExistingFiles;
        case PickKind::Folder: return QFileDialog::Directory;
    }
    return QFileDialog::ExistingFile;
}

// The start folder, or the nearest folder above it that is there; the user's home when none is given
// (or none is there): nearly every config file lies in it, in a dot file or a dot folder.
QString start_folder_of(const std::filesystem::path& start) {
    if (start.is_absolute()) {
        for (std::filesystem::path folder = start;; folder = folder.parent_path()) {
            std::error_code error;
            if (std::filesystem::is_directory(folder, error)) return QString::fromStdString(folder.string());
            if (folder == folder.parent_path()) break;
        }
    }
    return QDir::homePath();
}

// The user's regional form when it is of the chosen language, else the language's own.
QLocale locale_of(UiLanguage language) {
    const QLocale::Language wanted = language == UiLanguage::German ? QLocale::German : QLocale::English;
    const QLocale system = QLocale::system();
    return system.language() == wanted ? system : QLocale(wanted);
}

// Qt's file model writes sizes and dates as the system's locale does; the chooser shows them in the
// program's language, like its other texts.
class SizesAndDatesInLanguage final : public QIdentityProxyModel {
public:
    SizesAndDatesInLanguage(QLocale locale, QObject* parent) : QIdentityProxyModel(parent), locale_(std::move(locale)) {}

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr) return QIdentityProxyModel::data(index, role);
        const QModelIndex entry = mapToSource(index);
        if (index.column() == size_column && !files->isDir(entry)) return locale_.formattedDataSize(files->size(entry));
        if (index.column() == date_column) return locale_.toString(files->lastModified(entry), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int size_column = 1;  // QFileSystemModel's: name, size, type, date modified
    static constexpr int date_column = 3;
    QLocale locale_;
};

}  // namespace

std::vector<std::filesystem::path> SystemFilePickers::pick(const BoxParent& parent, PickKind kind,
                                                           const std::string& title,
                                                           const std::filesystem::path& start_folder) {
    install_box_accessibility();
    QFileDialog dialog(parent.widget(), QString::fromStdString(title), start_folder_of(start_folder));
    dialog.setFileMode(mode_of(kind));
    if (kind == PickKind::Folder) dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    dialog.setProxyModel(new SizesAndDatesInLanguage(locale_of(core_.language()), &dialog));
    if (parent.window() != nullptr) {
        dialog.winId();  // creates the native window, so it can be owned by the parent window
        dialog.windowHandle()->setTransientParent(parent.window());
    }
    std::vector<std::filesystem::path> chosen;
    if (dialog.exec() != QDialog::Accepted) return chosen;
    for (const QString& file : dialog.selectedFiles()) chosen.emplace_back(file.toStdString());
    return chosen;
}

std::vector<std::filesystem::path> pick_files(FilePickers& pickers, const BoxParent& parent, const std::string& title) {
    return pickers.pick(parent, PickKind::Files, title, {});
}

std::optional<std::filesystem::path> pick_one(FilePickers& pickers, const BoxParent& parent, PickKind kind,
                                              const std::string& title, const std::filesystem::path& start_folder) {
    std::vector<std::filesystem::path> chosen = pickers.pick(parent, kind, title, start_folder);
    if (chosen.empty()) return std::nullopt;
    return chosen.front();
}

}  // namespace quendrel
