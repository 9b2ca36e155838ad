#include "platform/linux/replace_file.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace quendrel {

IoStatus replace_file(const std::filesystem::path& target, std::string_view bytes) {
    std::filesystem::path temporary = target;
    temporary += ".tmp-" + std::to_string(::getpid());
    // The user's own files, written with this process's own rights.
    const auto files = make_system_file_ops();
    FileOps& ops = *files;
    IoStatus written = ops.write_new_file(temporary, bytes);
    // The name carries this process's number: what is there is left by an ended process that had it.
    if (!written && written.error().code == EEXIST && ops.remove_file(temporary)) written = ops.write_new_file(temporary, bytes);
    if (written) written = ops.rename(temporary, target);
    if (!written) {
        best_effort(ops.remove_file(temporary));
        return written;
    }
    return ops.sync_folder(target.parent_path());
}

}  // namespace quendrel
