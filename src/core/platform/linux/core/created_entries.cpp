#include "platform/linux/core/created_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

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

bool is_empty_folder(int folder) {
    const int own = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return false;
    DIR* listing = ::fdopendir(own);
    if (listing == nullptr) {
        ::close(own);
        return false;
    }
    bool empty = true;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    ::closedir(listing);
    return empty;
}

// Whether the open folder is one only this process can act in: its own, closed to everyone else and
// empty. Checked after it was opened: whatever was put at the place's name meanwhile is not used.
bool is_private(int place) {
    struct stat st {};
    if (::fstat(place, &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 && is_empty_folder(place);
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
        if (::fstat(place_.get(), &here) == 0 && ::fstatat(folder_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            here.st_dev == named.st_dev && here.st_ino == named.st_ino)
            ::unlinkat(folder_, name_.c_str(), AT_REMOVEDIR);
    }

    int fd() const { return place_.get(); }

private:
    int folder_;
    std::string name_;
    Fd place_;
};

IoResult<std::unique_ptr<PrivatePlace>> make_private_place(int folder) {
    using Made = IoResult<std::unique_ptr<PrivatePlace>>;
    for (int number = 0; number < place_names; ++number) {
        std::string name = ".quendrel-making-" + std::to_string(::getpid()) + "-" + std::to_string(number);
        if (::mkdirat(folder, name.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return Made::failure(IoError{errno});
        }
        Fd place(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (place.get() < 0) return Made::failure(IoError{errno});
        // Not the folder just made: it is left where it is, as it is.
        if (!is_private(place.get())) return Made::failure(IoError{EBUSY});
        return std::make_unique<PrivatePlace>(folder, std::move(name), std::move(place));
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

// Makes the entry `name` in a private place with `make_there`, then moves it to `name` in `folder`.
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

IoStatus make_entry_at(int folder, const char* name, const MakeEntry& make, const std::optional<NewOwner>& owner,
                       std::optional<mode_t> special_mode) {
    const auto make_there = [&](int in) {
        if (make(in, name) != 0) return last_error();
        if (owner) give_by_name(in, name, *owner, special_mode);
        return IoStatus{};
    };
    if (owner && needs_private_place(folder)) return make_privately(folder, name, make_there);
    return make_there(folder);
}

}  // namespace quendrel
