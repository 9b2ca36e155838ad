#include "platform/linux/core/created_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/core/access_list.h"
#include "platform/private_places.h"

namespace quendrel {
namespace {

IoStatus last_error() { return IoStatus::failure(IoError{errno}); }

// How many names a private place tries before it gives up: each is taken only by a leftover or by
// someone who guessed it.
constexpr int place_names = 100;

// Whether what this process makes in `folder` needs a private place: it runs as root in a folder that
// another user owns, who could put something of root's at a name between root's making and its change.
bool needs_private_place(int folder) {
    if (::geteuid() != 0) return false;
    struct stat holder {};
    return ::fstat(folder, &holder) != 0 || holder.st_uid != ::geteuid();
}

// The names of the open folder's entries; the error when it cannot be listed.
IoResult<std::vector<std::string>> names_in(int folder) {
    const int own = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return IoResult<std::vector<std::string>>::failure(IoError{errno});
    DIR* listing = ::fdopendir(own);
    if (listing == nullptr) {
        const int code = errno;
        ::close(own);
        return IoResult<std::vector<std::string>>::failure(IoError{code});
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(listing);
    return names;
}

// Whether the open folder is one only this process can act in: its own, closed to everyone else and
// empty. Checked after it was opened: whatever was put at the place's name meanwhile is not used. The
// error when that cannot be told.
IoResult<bool> is_private(int place) {
    struct stat st {};
    if (::fstat(place, &st) != 0) return IoResult<bool>::failure(IoError{errno});
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) return false;
    auto names = names_in(place);
    if (!names) return IoResult<bool>::failure(names.error());
    return names.value().empty();
}

// Removes what may be left at `name` in a private place, whatever it is.
void remove_from_place(int place, const char* name) {
    if (::unlinkat(place, name, 0) != 0 && errno == EISDIR) ::unlinkat(place, name, AT_REMOVEDIR);
}

// A folder made in `folder` for making one entry where only this process can act. It goes again with
// this object, only when its name still leads to it.
class PrivatePlace {
public:
    PrivatePlace(int folder, std::string name, Fd place)
        : folder_(folder), name_(std::move(name)), place_(std::move(place)) {}
    PrivatePlace(const PrivatePlace&) = delete;
    PrivatePlace& operator=(const PrivatePlace&) = delete;
    ~PrivatePlace() {
        struct stat here {};
        struct stat named {};
        if (!name_.empty() && ::fstat(place_.get(), &here) == 0 &&
            ::fstatat(folder_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && here.st_dev == named.st_dev &&
            here.st_ino == named.st_ino)
            ::unlinkat(folder_, name_.c_str(), AT_REMOVEDIR);
    }

    int fd() const { return place_.get(); }
    // What is at the place's name is not this object's to remove.
    void leave() { name_.clear(); }

private:
    int folder_;
    std::string name_;
    Fd place_;
};

constexpr std::string_view place_prefix = ".quendrel-making-";

IoResult<std::unique_ptr<PrivatePlace>> make_private_place(int folder) {
    using Made = IoResult<std::unique_ptr<PrivatePlace>>;
    for (int number = 0; number < place_names; ++number) {
        std::string name = std::string(place_prefix) + std::to_string(::getpid()) + "-" + std::to_string(number);
        if (::mkdirat(folder, name.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return Made::failure(IoError{errno});
        }
        Fd opened(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (opened.get() < 0) {
            // Made, but not to be held (no descriptor left, say): it goes again at once.
            const int code = errno;
            ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
            return Made::failure(IoError{code});
        }
        auto place = std::make_unique<PrivatePlace>(folder, std::move(name), std::move(opened));
        auto checked = is_private(place->fd());
        if (!checked) return Made::failure(checked.error());
        // Not the folder just made: left where it is, as it is, and the next name tried.
        if (!checked.value()) {
            place->leave();
            continue;
        }
        return place;
    }
    return Made::failure(IoError{EEXIST});
}

// Moves the entry `name` of a private place to `name` in `folder`, where nothing is.
IoStatus move_out(int place, int folder, const char* name) {
    if (::renameat2(place, name, folder, name, RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return last_error();
    // A file system without an atomic "never replace": looked at first.
    struct stat existing {};
    if (::fstatat(folder, name, &existing, AT_SYMLINK_NOFOLLOW) == 0) return IoStatus::failure(IoError{EEXIST});
    if (errno != ENOENT) return last_error();
    return ::renameat(place, name, folder, name) == 0 ? IoStatus{} : last_error();
}

// Makes the entry `name` in a private place with `make_there`, then moves it to `name` in `folder`,
// where nothing is.
template <class MakeThere>
IoStatus make_privately(int folder, const char* name, const MakeThere& make_there) {
    // Nothing is made where the name is taken already.
    struct stat existing {};
    if (::fstatat(folder, name, &existing, AT_SYMLINK_NOFOLLOW) == 0) return IoStatus::failure(IoError{EEXIST});
    auto place = make_private_place(folder);
    if (!place) return IoStatus::failure(place.error());
    const int here = place.value()->fd();
    IoStatus made = make_there(here);
    if (made) made = move_out(here, folder, name);
    if (!made) remove_from_place(here, name);
    return made;
}

constexpr int new_file_flags = O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

// Makes the file `name` where it is made (a folder or a private place), given to `owner`.
IoResult<Fd> make_file_there(int in, const char* name, const std::optional<NewOwner>& owner) {
    Fd made(::openat(in, name, new_file_flags, 0600));
    if (made.get() < 0) return IoResult<Fd>::failure(IoError{errno});
    if (owner) give(made.get(), *owner);
    return made;
}

// The process id in a private place's name ".quendrel-making-<pid>-<n>"; nothing for any other name.
std::optional<pid_t> maker_of_place(std::string_view name) {
    if (!name.starts_with(place_prefix)) return std::nullopt;
    const std::string_view rest = name.substr(place_prefix.size());
    pid_t maker = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), maker);
    if (error != std::errc() || end == rest.data() || *end != '-') return std::nullopt;
    return maker;
}

bool has_ended(pid_t process) { return process > 0 && ::kill(process, 0) != 0 && errno == ESRCH; }

// Whether anyone but root can change what the open folder holds: another user owns it, its mode lets its
// group or everyone write, or its access list names a writer. Yes when that cannot be told.
bool others_may_change(int folder) {
    struct stat st {};
    if (::fstat(folder, &st) != 0 || st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return true;
    auto listed = listed_writers_of(folder);
    return !listed || listed.value().group.value_or(false) || !listed.value().users.empty() ||
           !listed.value().groups.empty();
}

// Empties a place of root's: what a run that ended may have left in it is one entry made there, a file,
// link or special entry or an empty folder.
void empty_place(int folder, const char* name) {
    const Fd place(::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (place.get() < 0 || ::fstat(place.get(), &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        return;
    if (auto names = names_in(place.get())) {
        for (const std::string& entry : names.value()) remove_from_place(place.get(), entry.c_str());
    }
}

// Gives the entry `name`, made by this process where only it acts, its owner and special bits.
void give_by_name(int folder, const char* name, const NewOwner& owner, std::optional<mode_t> special_mode) {
    if (::fchownat(folder, name, owner.owner, owner.group, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (owner.special_bits && special_mode) ::fchmodat(folder, name, *special_mode & 07777, 0);
}

}  // namespace

std::optional<NewOwner> owner_for(CreatedEntryOwner rule, int folder, const GivenOwner& asked) {
    if (asked) return asked;
    if (rule != CreatedEntryOwner::FolderOwner) return std::nullopt;
    struct stat holder {};
    if (::fstat(folder, &holder) != 0) return std::nullopt;
    return NewOwner{holder.st_uid, holder.st_gid, false};
}

bool give(int entry, const NewOwner& owner) {
    return ::fchownat(entry, "", owner.owner, owner.group, AT_EMPTY_PATH) == 0;
}

IoResult<Fd> make_folder_at(int folder, const char* name, mode_t mode, const std::optional<NewOwner>& owner) {
    const auto open_made = [name](int in) {
        return Fd(::openat(in, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    };
    Fd made;
    const auto make_there = [&](int in) {
        if (::mkdirat(in, name, mode) != 0) return last_error();
        made = open_made(in);
        if (made.get() < 0) return last_error();
        if (owner) give(made.get(), *owner);
        return IoStatus{};
    };
    const IoStatus status = needs_private_place(folder) ? make_privately(folder, name, make_there) : make_there(folder);
    if (!status) return IoResult<Fd>::failure(status.error());
    return made;
}

IoResult<EntryInfo> make_entry_at(int folder, const char* name, const MakeEntry& make,
                                  const std::optional<NewOwner>& owner, std::optional<mode_t> special_mode,
                                  const LookAtEntry& look) {
    EntryInfo made{};
    const auto make_there = [&](int in) {
        if (make(in, name) != 0) return last_error();
        if (owner) give_by_name(in, name, *owner, special_mode);
        auto seen = look(in, name);
        if (!seen) {
            // Just made, and not to be told from what may come to its name later: it goes again, as a
            // copy that could not be filled does.
            remove_from_place(in, name);
            return IoStatus::failure(seen.error());
        }
        made = seen.value();
        return IoStatus{};
    };
    const IoStatus status =
        owner && needs_private_place(folder) ? make_privately(folder, name, make_there) : make_there(folder);
    if (!status) return IoResult<EntryInfo>::failure(status.error());
    return made;
}

IoResult<Fd> make_file_at(int folder, const char* name, const std::optional<NewOwner>& owner) {
    if (!owner || !needs_private_place(folder)) return make_file_there(folder, name, owner);
    Fd made;
    const IoStatus status = make_privately(folder, name, [&](int in) {
        auto there = make_file_there(in, name, owner);
        if (!there) return IoStatus::failure(there.error());
        made = std::move(there.value());
        return IoStatus{};
    });
    if (!status) return IoResult<Fd>::failure(status.error());
    return made;
}

IoResult<Fd> swap_in_file_at(int folder, const char* name, const std::optional<NewOwner>& owner,
                             const struct stat& expected, const std::function<void(int)>& prepare) {
    auto place = make_private_place(folder);
    if (!place) return IoResult<Fd>::failure(place.error());
    const int here = place.value()->fd();
    auto made = make_file_there(here, name, owner);
    if (!made) return made;
    prepare(made.value().get());
    if (::renameat2(here, name, folder, name, RENAME_EXCHANGE) != 0) {
        const int code = errno;
        remove_from_place(here, name);
        return IoResult<Fd>::failure(IoError{code});
    }
    struct stat out {};
    const bool expected_out = ::fstatat(here, name, &out, AT_SYMLINK_NOFOLLOW) == 0 &&
                              out.st_dev == expected.st_dev && out.st_ino == expected.st_ino;
    // Something else took the name since it was looked at: it gets it back, and this file goes.
    if (!expected_out && ::renameat2(here, name, folder, name, RENAME_EXCHANGE) != 0)
        return IoResult<Fd>::failure(IoError{errno});
    remove_from_place(here, name);
    if (!expected_out) return IoResult<Fd>::failure(IoError{EAGAIN});
    return made;
}

void clear_left_private_places(int folder) {
    // Only root makes private places, and only in folders of other users. There, that user can give any
    // folder of root's a place's name: nothing shows that root made it, so root clears none. In a folder
    // only root can change, one of root's is root's own.
    const bool root = ::geteuid() == 0;
    if (root && others_may_change(folder)) return;
    auto names = names_in(folder);
    if (!names) return;
    for (const std::string& name : names.value()) {
        const auto maker = maker_of_place(name);
        if (!maker || !has_ended(*maker)) continue;
        if (root) empty_place(folder, name.c_str());
        // Only an empty folder goes: one of root's that a user's run cannot empty stays.
        ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
    }
}

void clear_left_private_places(const std::filesystem::path& folder) {
    const Fd opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (opened.get() >= 0) clear_left_private_places(opened.get());
}

}  // namespace quendrel
