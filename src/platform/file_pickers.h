#pragma once
// Modal file and folder choosers with a title, a parent window and a start folder (empty: the
// chooser's own default). Cancelling yields nothing.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_boxes.h"

namespace quendrel {

enum class PickKind { File, Files, Folder };

// What shows choosers; tests hand a scripted one in (scripted_file_pickers.h).
class FilePickers {
public:
    virtual ~FilePickers() = default;
    // The chosen absolute paths: at most one unless `kind` is Files; none when cancelled.
    virtual std::vector<std::filesystem::path> pick(const BoxParent& parent, PickKind kind, const std::string& title,
                                                    const std::filesystem::path& start_folder) = 0;
};

// The real choosers; they need a QApplication.
class SystemFilePickers final : public FilePickers {
public:
    std::vector<std::filesystem::path> pick(const BoxParent& parent, PickKind kind, const std::string& title,
                                            const std::filesystem::path& start_folder) override;
};

std::vector<std::filesystem::path> pick_files(FilePickers& pickers, const BoxParent& parent, const std::string& title);
std::optional<std::filesystem::path> pick_one(FilePickers& pickers, const BoxParent& parent, PickKind kind,
                                              const std::string& title, const std::filesystem::path& start_folder = {});

}  // namespace quendrel
