// The elevated run's sources, read by a process of the user it works for. The run sends requests over
// a socket pair and gets answers, and open files as descriptors; it trusts nothing the helper says
// beyond what the helper could have read itself: every name is checked to be one name, every file to
// be a regular file.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/elevated.h"
#include "platform/linux/core/descriptors.h"

namespace quendrel {
namespace {

using std::filesystem::path;

enum : char { walk_request = 'W', next_request = 'N', open_request = 'O' };
enum : char { done_reply = 'K', failed_reply = 'X', end_reply = 'E', entry_reply = 'R', file_reply = 'F' };

// A message is one request or one answer: a kind byte and what it carries.
constexpr std::size_t message_size = 3 * 4096;

// The answer's fixed part: what a SourceEntry holds besides its name and link text.
struct EntryHeader {
    std::uint8_t type;
    std::uint8_t folder_end;
    std::uint32_t mode;
    std::uint64_t size;
    std::uint32_t owner;
    std::uint32_t group;
    std::uint64_t device;
    std::uint64_t inode;
    std::uint32_t name_size;
    std::uint32_t link_size;
};

struct Caller {
    uid_t user;
    gid_t group;
    std::vector<gid_t> groups;
};

std::string could_not_start_text(UiLanguage language, const std::string& reason) {
    return bilingual(language, "Die Quellen konnten nicht mit den Rechten des Benutzers gelesen werden: " + reason,
                     "The sources could not be read with the user's rights: " + reason);
}

// The user's group and every group the user belongs to, as a login gives them.
Result<Caller> caller_of(UiLanguage language, uid_t user) {
    errno = 0;
    const passwd* account = ::getpwuid(user);
    // No error: the user is not in the password database.
    if (account == nullptr)
        return Result<Caller>::failure(could_not_start_text(language, std::strerror(errno != 0 ? errno : ENOENT)));
    Caller caller{user, account->pw_gid, {}};
    int count = 32;
    for (;;) {
        caller.groups.resize(static_cast<std::size_t>(count));
        const int wanted = count;
        if (::getgrouplist(account->pw_name, account->pw_gid, caller.groups.data(), &count) >= 0) break;
        if (count <= wanted) count = wanted * 2;
    }
    caller.groups.resize(static_cast<std::size_t>(count));
    return caller;
}

bool send_message(int socket, const std::string& message, int descriptor = -1) {
    iovec part{const_cast<char*>(message.data()), message.size()};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (descriptor >= 0) {
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        cmsghdr* rights = CMSG_FIRSTHDR(&header);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(rights), &descriptor, sizeof(int));
    }
    for (;;) {
        if (::sendmsg(socket, &header, MSG_NOSIGNAL) >= 0) return true;
        if (errno != EINTR) return false;
    }
}

// One message, and the descriptor that came with it, if any; nothing when the other end is gone.
struct Received {
    std::string message;
    Fd descriptor;
};

// Whether a message waits at the socket within what is left of `budget`, which the wait takes from it;
// false when none came in time.
bool arrives_within(int socket, std::chrono::nanoseconds& budget) {
    using std::chrono::steady_clock;
    const auto deadline = steady_clock::now() + budget;
    for (;;) {
        const auto left = std::max(deadline - steady_clock::now(), steady_clock::duration::zero());
        // Rounded up: a wait cut short to whole milliseconds would end before the budget is spent.
        const auto poll_wait = std::chrono::ceil<std::chrono::milliseconds>(left);
        pollfd ready{socket, POLLIN, 0};
        const int got = ::poll(&ready, 1, static_cast<int>(poll_wait.count()));
        if (got >= 0 || errno != EINTR) {
            budget = std::max(deadline - steady_clock::now(), steady_clock::duration::zero());
            return got > 0;
        }
    }
}

std::optional<Received> receive_message(int socket) {
    Received received;
    received.message.resize(message_size);
    iovec part{received.message.data(), received.message.size()};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    ssize_t got = 0;
    do {
        got = ::recvmsg(socket, &header, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    // Every descriptor that came is taken, so that none stays open unasked.
    for (cmsghdr* part_header = CMSG_FIRSTHDR(&header); part_header != nullptr;
         part_header = CMSG_NXTHDR(&header, part_header)) {
        if (part_header->cmsg_level != SOL_SOCKET || part_header->cmsg_type != SCM_RIGHTS) continue;
        const std::size_t count = (part_header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int descriptor = -1;
            std::memcpy(&descriptor, CMSG_DATA(part_header) + i * sizeof(int), sizeof(int));
            Fd taken(descriptor);
            if (i == 0 && received.descriptor.get() < 0) received.descriptor = std::move(taken);
        }
    }
    if (got <= 0 || (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) return std::nullopt;
    received.message.resize(static_cast<std::size_t>(got));
    return received;
}

std::string failure_message(int code) {
    std::string message(1, failed_reply);
    message.append(reinterpret_cast<const char*>(&code), sizeof code);
    return message;
}

std::string entry_message(const SourceEntry& entry) {
    const EntryHeader header{static_cast<std::uint8_t>(entry.info.type),
                             static_cast<std::uint8_t>(entry.folder_end),
                             entry.info.mode,
                             entry.info.size,
                             entry.info.owner,
                             entry.info.group,
                             entry.info.device,
                             entry.info.inode,
                             static_cast<std::uint32_t>(entry.name.size()),
                             static_cast<std::uint32_t>(entry.link_text.size())};
    std::string message(1, entry_reply);
    message.append(reinterpret_cast<const char*>(&header), sizeof header);
    return message + entry.name + entry.link_text;
}

// The helper's side: answers requests until the run closes its end.
[[noreturn]] void serve(int socket) {
    const auto files = make_system_file_ops();
    DirectSourceReader reader(*files);
    SourceWalkHandle walk;
    for (;;) {
        auto request = receive_message(socket);
        if (!request || request->message.empty()) ::_exit(0);
        const std::string& message = request->message;
        std::string answer;
        Fd descriptor;
        if (message[0] == walk_request) {
            walk.reset();
            auto started = reader.walk(message.substr(1));
            if (started) walk = std::move(started.value());
            answer = started ? std::string(1, done_reply) : failure_message(started.error().code);
        } else if (message[0] == next_request && walk) {
            auto next = walk->next();
            if (!next) answer = failure_message(next.error().code);
            else if (!next.value()) answer = std::string(1, end_reply);
            else answer = entry_message(*next.value());
        } else if (message[0] == open_request && walk) {
            auto file = walk->open_file();
            if (file) descriptor = Fd(::dup(descriptor_of(*file.value())));
            answer = descriptor.get() >= 0 ? std::string(1, file_reply) : failure_message(file ? errno : file.error().code);
        } else {
            answer = failure_message(EINVAL);
        }
        if (answer.size() > message_size) answer = failure_message(ENAMETOOLONG);
        if (!send_message(socket, answer, descriptor.get())) ::_exit(0);
    }
}

// Becomes the user fully: groups first, while the rights to set them are still there.
bool become(const Caller& caller) {
    if (::setgroups(caller.groups.size(), caller.groups.data()) != 0) return false;
    if (::setresgid(caller.group, caller.group, caller.group) != 0) return false;
    if (::setresuid(caller.user, caller.user, caller.user) != 0) return false;
    // No way back: root's rights must be gone for good.
    return ::setresuid(0, 0, 0) != 0 && ::geteuid() == caller.user && ::getegid() == caller.group;
}

class UserSourceReader;

// A walk the helper runs; only the reader's latest walk is still served.
class HelperWalk final : public SourceWalk {
public:
    HelperWalk(UserSourceReader& reader, unsigned number, path source)
        : reader_(reader), number_(number), source_(std::move(source)) {}
    IoResult<std::optional<SourceEntry>> next() override;
    IoResult<FileHandle> open_file() override;

private:
    UserSourceReader& reader_;
    unsigned number_;
    path source_;
    std::vector<std::string> folders_;  // the folders entered below the source, for the files' paths
    std::string last_;                  // the name of the last entry
    bool started_ = false;
};

class UserSourceReader final : public SourceReader {
public:
    UserSourceReader(Fd socket, pid_t helper, std::chrono::milliseconds wait_budget)
        : socket_(std::move(socket)), helper_(helper), wait_left_(wait_budget) {}
    ~UserSourceReader() override {
        socket_ = Fd();
        // Its requests are over: it is ended at once, whatever state its user put it in (a stopped one
        // would keep this run from ending).
        ::kill(helper_, SIGKILL);
        int status = 0;
        while (::waitpid(helper_, &status, 0) < 0 && errno == EINTR) {
        }
    }

    IoResult<SourceWalkHandle> walk(const path& source) override {
        auto answer = ask(std::string(1, walk_request) + source.native());
        if (!answer) return IoResult<SourceWalkHandle>::failure(answer.error());
        return SourceWalkHandle(std::make_unique<HelperWalk>(*this, ++walks_, source));
    }

    bool latest(unsigned number) const { return number == walks_; }

    // Sends a request and answers the helper's answer, with its failure as the error. The waits for
    // all its answers come out of one budget: a helper that paces its answers, each in time, still
    // keeps this run no longer than that. One whose answer does not come within what is left is ended,
    // and every later request fails the same way.
    IoResult<Received> ask(const std::string& request) {
        if (silent_) return IoResult<Received>::failure(IoError{ETIMEDOUT});
        if (!send_message(socket_.get(), request)) return IoResult<Received>::failure(IoError{EIO});
        if (!arrives_within(socket_.get(), wait_left_)) {
            silent_ = true;
            ::kill(helper_, SIGKILL);
            return IoResult<Received>::failure(IoError{ETIMEDOUT});
        }
        auto answer = receive_message(socket_.get());
        if (!answer || answer->message.empty()) return IoResult<Received>::failure(IoError{EIO});
        if (answer->message[0] == failed_reply) {
            int code = EIO;
            if (answer->message.size() == 1 + sizeof code) std::memcpy(&code, answer->message.data() + 1, sizeof code);
            return IoResult<Received>::failure(IoError{code});
        }
        return std::move(*answer);
    }

private:
    Fd socket_;
    pid_t helper_;
    std::chrono::nanoseconds wait_left_;  // of the budget for all the waits
    bool silent_ = false;  // it did not answer in time, and was ended
    unsigned walks_ = 0;
};

// One name of a folder: never a path, never a way up.
bool is_one_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

IoResult<SourceEntry> entry_from(const std::string& message, bool first) {
    using Entry = IoResult<SourceEntry>;
    EntryHeader header{};
    if (message.size() < 1 + sizeof header || message[0] != entry_reply) return Entry::failure(IoError{EPROTO});
    std::memcpy(&header, message.data() + 1, sizeof header);
    const std::size_t rest = message.size() - 1 - sizeof header;
    if (std::size_t{header.name_size} + header.link_size != rest || header.type > static_cast<int>(EntryType::Device))
        return Entry::failure(IoError{EPROTO});
    SourceEntry entry;
    entry.folder_end = header.folder_end != 0;
    entry.info = EntryInfo{static_cast<EntryType>(header.type), header.mode, header.size, header.owner,
                           header.group, header.device, header.inode};
    entry.name = message.substr(1 + sizeof header, header.name_size);
    entry.link_text = message.substr(1 + sizeof header + header.name_size);
    const bool named = entry.folder_end || first || is_one_name(entry.name);
    if (!named || entry.link_text.find('\0') != std::string::npos) return Entry::failure(IoError{EPROTO});
    return entry;
}

IoResult<std::optional<SourceEntry>> HelperWalk::next() {
    using Next = IoResult<std::optional<SourceEntry>>;
    if (!reader_.latest(number_)) return Next::failure(IoError{EINVAL});
    auto answer = reader_.ask(std::string(1, next_request));
    if (!answer) return Next::failure(answer.error());
    if (answer.value().message == std::string(1, end_reply)) return std::optional<SourceEntry>{};
    auto entry = entry_from(answer.value().message, !started_);
    if (!entry) return Next::failure(entry.error());
    if (entry.value().folder_end) {
        if (!folders_.empty()) folders_.pop_back();
    } else if (started_) {
        if (entry.value().info.type == EntryType::Folder) folders_.push_back(entry.value().name);
        last_ = entry.value().name;
    }
    started_ = true;
    return std::optional(std::move(entry.value()));
}

IoResult<FileHandle> HelperWalk::open_file() {
    if (!reader_.latest(number_)) return IoResult<FileHandle>::failure(IoError{EINVAL});
    auto answer = reader_.ask(std::string(1, open_request));
    if (!answer) return IoResult<FileHandle>::failure(answer.error());
    if (answer.value().message != std::string(1, file_reply) || answer.value().descriptor.get() < 0)
        return IoResult<FileHandle>::failure(IoError{EPROTO});
    path where = source_;
    for (const std::string& folder : folders_) where /= folder;
    if (!last_.empty()) where /= last_;
    return file_from_descriptor(std::move(answer.value().descriptor), where);
}

}  // namespace

Result<std::unique_ptr<SourceReader>> start_reading_as_acting_user(UiLanguage language, unsigned acting_user,
                                                                  std::chrono::milliseconds wait_budget) {
    using Started = Result<std::unique_ptr<SourceReader>>;
    const uid_t user = acting_user;
    if (user == ::geteuid()) return std::unique_ptr<SourceReader>();
    auto caller = caller_of(language, user);
    if (!caller) return Started::failure(caller.error());
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return Started::failure(could_not_start_text(language, std::strerror(errno)));
    Fd ours(ends[0]);
    Fd theirs(ends[1]);
    const pid_t helper = ::fork();
    if (helper < 0) return Started::failure(could_not_start_text(language, std::strerror(errno)));
    if (helper == 0) {
        // Nothing of the run stays with the helper but its end of the socket: not even its output,
        // which carries the run's report.
        const int nothing = ::open("/dev/null", O_RDWR);
        for (int standard = 0; standard < 3; ++standard) {
            if (nothing < 0 || ::dup2(nothing, standard) != standard) ::_exit(1);
        }
        if (::dup2(theirs.get(), 3) != 3 || ::close_range(4, ~0U, 0) != 0 || !become(caller.value())) ::_exit(1);
        serve(3);
    }
    theirs = Fd();
    return std::unique_ptr<SourceReader>(std::make_unique<UserSourceReader>(std::move(ours), helper, wait_budget));
}

}  // namespace quendrel
