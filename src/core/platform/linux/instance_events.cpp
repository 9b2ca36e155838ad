/*
 * Lets a later start of the program ask a running instance to show itself or to reload, through
 * two named pipes in the runtime folder. The instance opens both FIFOs as InstanceEventChannels,
 * and a FifoListener thread polls them together with an eventfd. Each wake drains a pipe and calls
 * the callback once for that kind of event, on the listener's thread. signal_instance_event writes
 * one byte without ever blocking. Destroying the listener writes to the eventfd, joins the thread,
 * then closes it.
 */
#include "platform/instance_events.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/linux/quiet_write.h"

namespace quendrel {
namespace {

std::filesystem::path channel_path(const std::filesystem::path& folder, InstanceEvent event) {
    // Each event has its own pipe, so the byte written never needs to be read to tell them apart.
    return folder / (event == InstanceEvent::Show ? "show.fifo" : "reload.fifo");
}

std::string system_error(const std::filesystem::path& path) { return path.string() + ": " + std::strerror(errno); }

// Reads every pending byte, so that several requests before one wake count once.
void drain(int fd) {
    std::array<char, 256> buffer{};
    // The descriptor is non-blocking, so the loop ends when the pipe is empty instead of waiting.
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
}

// A FIFO of our own in the (checked) runtime folder; anything else of that name is replaced.
Result<int> open_channel(const std::filesystem::path& path) {
    struct stat info {};
    // Anything of that name that is not a FIFO is removed; an existing FIFO is reused through the
    // EEXIST case.
    if (::lstat(path.c_str(), &info) == 0 && !S_ISFIFO(info.st_mode)) ::unlink(path.c_str());
    if (::mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) return Result<int>::failure(system_error(path));
    // Opened for reading and writing, so the channel never reports end-of-file between senders.
    int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    // On failure errno still holds open's error for the text.
    if (fd < 0) return Result<int>::failure(system_error(path));
    return fd;
}

class FifoListener : public InstanceEventListener {
public:
    // thread_ is declared after channels_ and stop_, so both are set before the thread starts
    // using them.
    FifoListener(InstanceEventChannels channels, int stop, Callback on_event)
        : channels_(std::move(channels)),
          stop_(stop),
          thread_([this, on_event = std::move(on_event)] { wait(on_event); }) {}

    ~FifoListener() override {
        std::uint64_t one = 1;
        // The eventfd write wakes the poll through fds[2]. The thread is joined before stop_ is
        // closed, so it never polls a closed descriptor.
        [[maybe_unused]] ssize_t written = ::write(stop_, &one, sizeof one);
        thread_.join();
        ::close(stop_);
    }

private:
    void wait(const Callback& on_event) {
        // Index 0 is show, 1 is reload and 2 is the stop signal.
        std::array<pollfd, 3> fds{{{channels_.show(), POLLIN, 0}, {channels_.reload(), POLLIN, 0}, {stop_, POLLIN, 0}}};
        for (;;) {
            // No timeout: the thread sleeps until a request or the stop arrives.
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) continue;
                // Any poll error other than an interruption ends the thread without a report.
                return;
            }
            // Stop is checked first; requests pending in the same wake are not delivered.
            if (fds[2].revents != 0) return;
            // Both pipes may be ready in one wake; show is then delivered before reload.
            if (fds[0].revents & POLLIN) {
                drain(channels_.show());
                on_event(InstanceEvent::Show);
            }
            if (fds[1].revents & POLLIN) {
                drain(channels_.reload());
                on_event(InstanceEvent::Reload);
            }
        }
    }

    InstanceEventChannels channels_;
    int stop_;
    std::thread thread_;
};

}  // namespace

Status<std::string> signal_instance_event(const std::filesystem::path& runtime_folder, InstanceEvent event) {
    std::filesystem::path path = channel_path(runtime_folder, event);
    struct stat info {};
    // lstat, so a symbolic link of that name is refused rather than followed.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISFIFO(info.st_mode))
        return Status<std::string>::failure(path.string() + ": no instance listens");
    // Without a listener the open fails (ENXIO) instead of waiting.
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return Status<std::string>::failure(system_error(path));
    // The instance may end between the open and the write: that must fail the request, not end this process.
    char byte = static_cast<char>(event);
    ssize_t written = write_without_sigpipe(fd, &byte, 1);
    // errno is saved because close may change it.
    int error = errno;
    ::close(fd);
    // A full channel already holds a pending request, which is all a request needs.
    if (written != 1 && error != EAGAIN) {
        errno = error;
        return Status<std::string>::failure(system_error(path));
    }
    return {};
}

Result<InstanceEventChannels> InstanceEventChannels::open(const std::filesystem::path& runtime_folder) {
    using Opened = Result<InstanceEventChannels>;
    Result<int> show = open_channel(channel_path(runtime_folder, InstanceEvent::Show));
    if (!show) return Opened::failure(show.error());
    Result<int> reload = open_channel(channel_path(runtime_folder, InstanceEvent::Reload));
    // The show pipe is closed here, since no InstanceEventChannels owns it yet.
    if (!reload) {
        ::close(show.value());
        return Opened::failure(reload.error());
    }
    return Opened(InstanceEventChannels(show.value(), reload.value()));
}

// The moved-from object holds -1, so its destructor closes nothing.
InstanceEventChannels::InstanceEventChannels(InstanceEventChannels&& other) noexcept
    : show_(std::exchange(other.show_, -1)), reload_(std::exchange(other.reload_, -1)) {}

InstanceEventChannels& InstanceEventChannels::operator=(InstanceEventChannels&& other) noexcept {
    // Swapping hands this object's old descriptors to the moved-from one, which closes them when
    // destroyed.
    std::swap(show_, other.show_);
    std::swap(reload_, other.reload_);
    return *this;
}

InstanceEventChannels::~InstanceEventChannels() {
    if (show_ >= 0) ::close(show_);
    if (reload_ >= 0) ::close(reload_);
}

Result<std::unique_ptr<InstanceEventListener>> InstanceEventListener::start(const std::filesystem::path& runtime_folder,
                                                                            Callback on_event) {
    auto channels = InstanceEventChannels::open(runtime_folder);
    if (!channels) return Result<std::unique_ptr<InstanceEventListener>>::failure(channels.error());
    return start(std::move(channels.value()), std::move(on_event));
}

Result<std::unique_ptr<InstanceEventListener>> InstanceEventListener::start(InstanceEventChannels channels,
                                                                            Callback on_event) {
    using Started = Result<std::unique_ptr<InstanceEventListener>>;
    int stop = ::eventfd(0, EFD_CLOEXEC);
    if (stop < 0) return Started::failure(std::string("eventfd: ") + std::strerror(errno));
    // The listener takes ownership of both pipes and the eventfd.
    return Started(std::make_unique<FifoListener>(std::move(channels), stop, std::move(on_event)));
}

}  // namespace quendrel
