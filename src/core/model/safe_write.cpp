/*
 * Writes data and cache files by creating a fresh temporary file beside the target, named after it
 * and this process's id, then renaming it over the target. data_file_in makes the folder and
 * follows a link to the real file. write_temporary creates and fills the temporary, and
 * put_in_place renames it and, for data files, flushes the folder. write_file_in chains these
 * three and stops at the first failure. PendingDataFile splits the same path in two, holding the
 * temporary until commit, and remove_stale_temporary_files finds temporaries by the same naming
 * and removes those whose writer process no longer exists.
 */
#include "model/safe_write.h"

#include <cerrno>
#include <charconv>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/make_folders.h"
#include "platform/process.h"

namespace quendrel {
namespace {

// Example: name "state.json" and process 4711 give "state.json.4711.tmp"; writer_of parses exactly
// this form back.
std::string temporary_name(std::string_view name, std::uint32_t process) {
    return std::string(name) + "." + std::to_string(process) + ".tmp";
}

// The process id in "{name}.{pid}.tmp" when `entry` is one of the names' temporary files.
std::optional<std::uint32_t> writer_of(std::string_view entry, std::initializer_list<std::string_view> names) {
    constexpr std::string_view suffix = ".tmp";
    for (std::string_view name : names) {
        // The entry must be longer than name, dot and ".tmp" together, so at least one digit
        // remains. Example: name "state.json" (10 chars), entry "state.json.42.tmp" (17 > 15)
        // passes.
        if (entry.size() <= name.size() + 1 + suffix.size() || !entry.starts_with(name) ||
            entry[name.size()] != '.' || !entry.ends_with(suffix))
            continue;
        // For the example above this takes 2 characters from position 11, giving "42".
        const std::string_view digits = entry.substr(name.size() + 1, entry.size() - name.size() - 1 - suffix.size());
        std::uint32_t process = 0;
        // from_chars fails on a number too large for 32 bits. The end check refuses a tail that is
        // not digits, such as "12a".
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), process);
        // Only the spelling a writer gives its own id: no leading zero.
        if (error == std::errc() && end == digits.data() + digits.size() && (digits.size() == 1 || digits[0] != '0'))
            return process;
    }
    // No name matched, so the entry is not a temporary file of these data files and is left alone.
    return std::nullopt;
}

enum class Flush { Yes, No };

// `write_new` creates the temporary file it is given and writes it.
using WriteNew = std::function<IoStatus(const std::filesystem::path&)>;

// The target is already past any link, so the rename replaces the linked-to file and the link
// itself stays.
struct Written {
    std::filesystem::path temporary;
    std::filesystem::path target;  // the data file, or the file its link leads to
};

// A bare file name has no parent, so "." stands for the current folder. Example: "state.json"
// gives ".".
std::filesystem::path folder_of(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// The data file behind the name, in a folder made if missing.
IoResult<std::filesystem::path> data_file_in(FileOps& files, const std::filesystem::path& folder,
                                             std::string_view name) {
    if (auto made = make_data_folder(files, folder); !made) return IoResult<std::filesystem::path>::failure(made.error());
    return data_file_behind(files, folder / name);
}

IoResult<Written> write_temporary(FileOps& files, const std::filesystem::path& target, const WriteNew& write_new) {
    // The temporary lies in the resolved target's own folder, so the rename moves it only within
    // that folder.
    const std::filesystem::path temporary =
        target.parent_path() / temporary_name(target.filename().native(), current_process_id());
    auto written = write_new(temporary);
    // The name carries this process's number: what is there is left by an ended process that had it.
    // A write that met it created nothing and took no bytes yet.
    if (!written && written.error().code == EEXIST && files.remove_file(temporary)) written = write_new(temporary);
    if (!written) {
        // The removal's own failure is ignored so that the write's error is the one reported.
        best_effort(files.remove_file(temporary));
        return IoResult<Written>::failure(written.error());
    }
    return Written{temporary, target};
}

IoStatus put_in_place(FileOps& files, const Written& written, Flush flush) {
    // After a failed rename the target keeps its old content and the temporary is removed.
    if (auto renamed = files.rename(written.temporary, written.target); !renamed) {
        best_effort(files.remove_file(written.temporary));
        return renamed;
    }
    // Caches skip the folder flush, so a crash may lose the rename.
    if (flush == Flush::No) return {};
    return files.sync_folder(folder_of(written.target));
}

IoStatus write_file_in(FileOps& files, const std::filesystem::path& folder, std::string_view name,
                       const WriteNew& write_new, Flush flush) {
    auto target = data_file_in(files, folder, name);
    if (!target) return IoStatus::failure(target.error());
    auto written = write_temporary(files, target.value(), write_new);
    if (!written) return IoStatus::failure(written.error());
    return put_in_place(files, written.value(), flush);
}

}  // namespace

IoStatus make_data_folder(FileOps& files, const std::filesystem::path& folder) {
    constexpr std::uint32_t owner_only = 0700;
    return make_folders(files, folder, owner_only);
}

IoResult<std::filesystem::path> data_file_behind(FileOps& files, const std::filesystem::path& path) {
    auto info = files.entry_info(path);
    if (!info) return IoResult<std::filesystem::path>::failure(info.error());
    // An entry that is not a link is its own data file.
    if (info.value().type != EntryType::Link) return path;
    // A run for another user (an elevated one, whose file operations give what they create to the
    // folder's owner) follows no link of that user's: it could lead anywhere.
    if (files.created_entry_owner() == CreatedEntryOwner::FolderOwner)
        return IoResult<std::filesystem::path>::failure(IoError{ELOOP});
    // The resolved path is where bytes go, so writing never replaces the link.
    return files.resolve_links(path);
}

IoStatus write_data_file(FileOps& files, const std::filesystem::path& folder, std::string_view name,
                         std::string_view bytes) {
    TextBytes text(bytes);
    return write_data_file(files, folder, name, text);
}

IoStatus write_data_file(FileOps& files, const std::filesystem::path& folder, std::string_view name,
                         ByteSource& bytes) {
    // Through the retry in write_temporary this lambda may run twice, reading from the same
    // `bytes`.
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

PendingDataFile::PendingDataFile(FileOps& files, std::filesystem::path temporary, std::filesystem::path target)
    : files_(&files), temporary_(std::move(temporary)), target_(std::move(target)) {}

// The exchange leaves the moved-from object with an empty temporary, so only one destructor
// removes the file.
PendingDataFile::PendingDataFile(PendingDataFile&& other) noexcept
    : files_(other.files_), temporary_(std::exchange(other.temporary_, {})), target_(std::move(other.target_)) {}

PendingDataFile::~PendingDataFile() {
    // An empty path means committed or moved from: there is nothing to remove.
    if (!temporary_.empty()) best_effort(files_->remove_file(temporary_));
}

IoResult<PendingDataFile> PendingDataFile::write(FileOps& files, const std::filesystem::path& folder,
                                                 std::string_view name, ByteSource& bytes,
                                                 const std::set<std::uint64_t>& flushed_later) {
    using Pending = IoResult<PendingDataFile>;
    auto target = data_file_in(files, folder, name);
    if (!target) return Pending::failure(target.error());
    // The device comes from the resolved target's folder, which differs from `folder` when the
    // name is a link to another file system.
    auto where = files.entry_info(folder_of(target.value()));
    if (!where) return Pending::failure(where.error());
    // When the caller flushes this device before committing, the temporary is written unflushed;
    // otherwise it is flushed as write_data_file flushes it.
    const bool flushed_anyway = flushed_later.contains(where.value().device);
    auto written = write_temporary(files, target.value(), [&](const std::filesystem::path& file) {
        return flushed_anyway ? files.write_new_unflushed_file(file, bytes) : files.write_new_file(file, bytes);
    });
    if (!written) return Pending::failure(written.error());
    return PendingDataFile(files, std::move(written.value().temporary), std::move(written.value().target));
}

IoStatus PendingDataFile::commit() {
    // Emptying temporary_ before the rename keeps the destructor from removing it again;
    // put_in_place already removes it when the rename fails.
    const Written written{std::exchange(temporary_, {}), target_};
    return put_in_place(*files_, written, Flush::Yes);
}

void remove_stale_temporary_files(FileOps& files, const std::filesystem::path& folder,
                                  std::initializer_list<std::string_view> names) {
    auto opened = files.open_folder(folder);
    // Failing to open or list the folder ends the cleanup silently.
    if (!opened) return;
    auto entries = files.list_folder(*opened.value());
    if (!entries) return;
    for (const std::string_view entry : entries.value()) {
        const auto writer = writer_of(entry, names);
        // Removal goes through the opened folder by entry name. A temporary whose writer still
        // runs, this process's included, is kept.
        if (writer && !process_exists(*writer)) best_effort(files.remove_file(*opened.value(), std::string(entry)));
    }
}

}  // namespace quendrel
