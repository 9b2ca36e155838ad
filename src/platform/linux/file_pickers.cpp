/*
 * Shows Qt's file dialog to choose one file, several files or a folder, and returns the chosen
 * paths, or none when the dialog is not accepted. pick_files and pick_one call through any
 * FilePickers, so another implementation can stand in for SystemFilePickers; pick_one keeps only
 * the first chosen path.
 */
#include "platform/file_pickers.h"

#include <QFileDialog>
#include <QWindow>

namespace quendrel {
namespace {

QFileDialog::FileMode mode_of(PickKind kind) {
    switch (kind) {
        case PickKind::File: return QFileDialog::ExistingFile;
        case PickKind::Files: return QFileDialog::ExistingFiles;
        case PickKind::Folder: return QFileDialog::Directory;
    }
    // Reached only with a value outside the three kinds; it falls back to one existing file.
    return QFileDialog::ExistingFile;
}

}  // namespace

std::vector<std::filesystem::path> SystemFilePickers::pick(const BoxParent& parent, PickKind kind,
                                                           const std::string& title,
                                                           const std::filesystem::path& start_folder) {
    QFileDialog dialog(parent.widget(), QString::fromStdString(title), QString::fromStdString(start_folder.string()));
    dialog.setFileMode(mode_of(kind));
    // Directory mode alone still lists files; this option hides them.
    if (kind == PickKind::Folder) dialog.setOption(QFileDialog::ShowDirsOnly);
    if (parent.window() != nullptr) {
        dialog.winId();  // creates the native window, so it can be owned by the parent window
        dialog.windowHandle()->setTransientParent(parent.window());
    }
    std::vector<std::filesystem::path> chosen;
    // Cancelling or closing gives an empty list, which pick_one turns into no value.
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
