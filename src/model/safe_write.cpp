#include "model/safe_write.h"

#include <string>
#include <system_error>

#include "platform/process.h"

namespace quendrel {
namespace {

// Creates the folder and every missing parent; an existing folder is no error.
IoStatus make_folders(const std::filesystem::path& folder) {
    if (folder.empty()) return {};
    auto info = file_ops().entry_info(folder);
    if (!info) return IoStatus::failure(info.error());
    if (info.value().type != EntryType::Missing) return {};
    if (folder.parent_path() != folder) {
        if (auto parent = make_folders(folder.parent_path()); !parent) return parent;
    }
    auto made = file_ops().make_folder(folder);
    // Another process may have made it meanwhile.
    if (!made && made.error().code == static_cast<int>(std::errc::file_exists)) return {};
    return made;
}

}  // namespace

IoStatus write_data_file(const std::filesystem::path& folder, std::string_view name, std::string_view bytes) {
    if (auto made = make_folders(folder); !made) return made;
    const std::filesystem::path target = folder / name;
    const std::filesystem::path temporary = folder / (std::string(name) + "." + std::to_string(current_process_id()) + ".tmp");
    auto written = file_ops().write_file(temporary, bytes);
    if (written) written = file_ops().rename(temporary, target);
    if (!written) {
        best_effort(file_ops().remove_file(temporary));
        return written;
    }
    return file_ops().sync_folder(folder.empty() ? std::filesystem::path(".") : folder);
}

}  // namespace quendrel
