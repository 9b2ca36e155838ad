#pragma once
// Modal file and folder choosers with a title, a parent window and a start folder (empty: the user's
// home). They show hidden entries: nearly every config file is a dot file or lies in a dot folder.
// Cancelling yields nothing.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core_context.h"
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

// The real choosers; they need a QApplication. Sizes and dates are written in `core`'s language at
// each chooser; `core` outlives this object.
class SystemFilePickers final : public FilePickers {
public:
    explicit SystemFilePickers(const CoreContext& core) : core_(core) {}
    std::vector<std::filesystem::path> pick(const BoxParent& parent, PickKind kind, const std::string& title,
                                            const std::filesystem::path& start_folder) override;

private:
    const CoreContext& core_;
};

std::vector<std::filesystem::path> pick_files(FilePickers& pickers, const BoxParent& parent, const std::string& title);
std::optional<std::filesystem::path> pick_one(FilePickers& pickers, const BoxParent& parent, PickKind kind,
                                              const std::string& title, const std::filesystem::path& start_folder = {});

}  // namespace quendrel
