#include "model/safe_write.h"

#include <cerrno>
#include <charconv>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include "platform/ownership.h"
#include "platform/process.h"

namespace quendrel {
namespace {

// Creates the folder and every missing parent; an existing folder is no error.
IoStatus make_folders(FileOps& files, const std::filesystem::path& folder) {
    if (folder.empty()) return {};
    auto info = files.entry_info(folder);
    if (!info) return IoStatus::failure(info.error());
    if (info.value().type != EntryType::Missing) return {};
    if (folder.parent_path() != folder) {
        if (auto parent = make_folders(files, folder.parent_path()); !parent) return parent;
    }
    auto made = files.make_folder(folder);
    // Another process may have made it meanwhile.
    if (!made && made.error().code == static_cast<int>(std::errc::file_exists)) return {};
    return made;
}

std::string temporary_name(std::string_view name, std::uint32_t process) {
    return std::string(name) + "." + std::to_string(process) + ".tmp";
}

// The process id in "{name}.{pid}.tmp" when `entry` is one of the names' temporary files.
std::optional<std::uint32_t> writer_of(std::string_view entry, std::initializer_list<std::string_view> names) {
    constexpr std::string_view suffix = ".tmp";
    for (std::string_view name : names) {
        if (entry.size() <= name.size() + 1 + suffix.size() || !entry.starts_with(name) ||
            entry[name.size()] != '.' || !entry.ends_with(suffix))
            continue;
        const std::string_view digits = entry.substr(name.size() + 1, entry.size() - name.size() - 1 - suffix.size());
        std::uint32_t process = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), process);
        // Only the spelling a writer gives its own id: no leading zero.
        if (error == std::errc() && end == digits.data() + digits.size() && (digits.size() == 1 || digits[0] != '0'))
            return process;
    }
    return std::nullopt;
}

enum class Flush { Yes, No };

// `write_new` creates the temporary file it is given and writes it.
using WriteNew = std::function<IoStatus(const std::filesystem::path&)>;

IoStatus write_file_in(FileOps& files, const std::filesystem::path& given_folder, std::string_view given_name,
                       const WriteNew& write_new, Flush flush) {
    if (auto made = make_folders(files, given_folder); !made) return made;
    auto resolved = data_file_behind(files, given_folder / given_name);
    if (!resolved) return IoStatus::failure(resolved.error());
    const std::filesystem::path target = resolved.value();
    const std::filesystem::path folder = target.parent_path();
    const std::string name = target.filename().native();
    const std::filesystem::path temporary = folder / temporary_name(name, current_process_id());
    auto written = write_new(temporary);
    // The name carries this process's number: what is there is left by an ended process that had it.
    // A write that met it created nothing and took no bytes yet.
    if (!written && written.error().code == EEXIST && files.remove_file(temporary)) written = write_new(temporary);
    if (written) written = files.rename(temporary, target);
    if (!written) {
        best_effort(files.remove_file(temporary));
        return written;
    }
    if (flush == Flush::No) return {};
    return files.sync_folder(folder.empty() ? std::filesystem::path(".") : folder);
}

}  // namespace

IoResult<std::filesystem::path> data_file_behind(FileOps& files, const std::filesystem::path& path) {
    auto info = files.entry_info(path);
    if (!info) return IoResult<std::filesystem::path>::failure(info.error());
    if (info.value().type != EntryType::Link) return path;
    // A run for another user (an elevated one) follows no link of that user's: it could lead anywhere.
    if (acting_user_id() != effective_user_id()) return IoResult<std::filesystem::path>::failure(IoError{ELOOP});
    return files.resolve_links(path);
}

IoStatus write_data_file(FileOps& files, const std::filesystem::path& folder, std::string_view name,
                         std::string_view bytes) {
    return write_file_in(
        files, folder, name, [&](const std::filesystem::path& file) { return files.write_new_file(file, bytes); },
        Flush::Yes);
}

IoStatus write_cache_file(FileOps& files, const std::filesystem::path& folder, std::string_view name,
                          ByteSource& bytes) {
    return write_file_in(
        files, folder, name,
        [&](const std::filesystem::path& file) { return files.write_new_unflushed_file(file, bytes); }, Flush::No);
}

void remove_stale_temporary_files(FileOps& files, const std::filesystem::path& folder,
                                  std::initializer_list<std::string_view> names) {
    auto opened = files.open_folder(folder);
    if (!opened) return;
    auto entries = files.list_folder(*opened.value());
    if (!entries) return;
    for (const std::string& entry : entries.value()) {
        const auto writer = writer_of(entry, names);
        if (writer && !process_exists(*writer)) best_effort(files.remove_file(*opened.value(), entry));
    }
}

}  // namespace quendrel
