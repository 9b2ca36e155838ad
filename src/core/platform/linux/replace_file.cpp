#include "platform/linux/replace_file.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace quendrel {

IoStatus replace_file(FileOps& files, const OpenFolder& folder, const std::string& name, std::string_view bytes) {
    // Paths through the held folder itself: whatever is renamed or swapped for a link on the way to
    // it, the temporary file is written and renamed in this very folder.
    const std::filesystem::path here = files.lasting_path(folder);
    const std::string temporary = name + ".tmp-" + std::to_string(::getpid());
    IoStatus written = files.write_new_file(here / temporary, bytes);
    // The name carries this process's number: what is there is left by an ended process that had it.
    if (!written && written.error().code == EEXIST && files.remove_file(folder, temporary)) {
        written = files.write_new_file(here / temporary, bytes);
    }
    if (written) written = files.rename(here / temporary, here / name);
    if (!written) {
        best_effort(files.remove_file(folder, temporary));
        return written;
    }
    return files.sync_folder(folder);
}

IoStatus replace_file(FileOps& files, const std::filesystem::path& target, std::string_view bytes) {
    const auto folder = files.open_folder(target.parent_path());
    if (!folder) return IoStatus::failure(folder.error());
    return replace_file(files, *folder.value(), target.filename().native(), bytes);
}

}  // namespace quendrel
