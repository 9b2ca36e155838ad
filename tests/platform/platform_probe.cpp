// A small program the platform tests start as a separate process:
//   probe lock <folder>              prints acquired, held or error, then keeps the lock until stdin closes
//   probe listen <folder>            prints ready, then show or reload for each wake, until stdin closes
//   probe signal <folder> show|reload   exit code 0 when an instance listens, 1 otherwise
//   probe language                   prints german or other
//   probe autostart on|off|query     changes the autostart entry and prints ok or the error; query prints on or off
//   probe adopt <file> NAME=VALUE... takes the session folders and creates <file>; prints HOME and the
//                                    runtime folder, or "refused" and why
//   probe session                    prints the session folders an elevated run is given, NAME=VALUE each,
//                                    then an empty line, HOME and the data folder as this run uses them
//   probe file-manager               serves org.freedesktop.FileManager1 on the session bus; prints ready,
//                                    then the URIs of each ShowItems call, one call per line
//   probe reveal <file>              shows the file in the file manager; prints shown or not shown
//   probe later <command ...>        prints waiting, then runs the command when stdin closes
//   probe threads <n>                runs n threads besides its own and prints ready; when stdin closes
//                                    joins them, prints joined and waits to be ended
//   probe detach <n> <file>          with n threads besides its own, runs a detached child that writes
//                                    its process id to <file>; prints forked or not forked
//   probe                            with QUENDREL_PROBE_MARK set: creates that file (proof of being started)

#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "model/data_dir.h"
#include "platform/autostart.h"
#include "platform/desktop_open.h"
#include "platform/elevated.h"
#include "platform/file_ops.h"
#include "platform/instance_events.h"
#include "platform/instance_lock.h"
#include "platform/ownership.h"
#include "platform/process.h"
#include "platform/runtime_folder.h"
#include "platform/system_language.h"

namespace quendrel {
namespace {

void wait_for_end_of_input() {
    char byte;
    while (::read(0, &byte, 1) > 0) {
    }
}

int lock(const std::filesystem::path& folder) {
    Result<InstanceLock> lock = acquire_instance_lock(UiLanguage::English, folder);
    if (!lock) std::cout << "error " << lock.error() << std::endl;
    else std::cout << (lock.value() == InstanceLock::Acquired ? "acquired" : "held") << std::endl;
    wait_for_end_of_input();
    return 0;
}

int listen(const std::filesystem::path& folder) {
    auto listener = InstanceEventListener::start(folder, [](InstanceEvent event) {
        std::cout << (event == InstanceEvent::Show ? "show" : "reload") << std::endl;
    });
    if (!listener) {
        std::cout << "error " << listener.error() << std::endl;
        return 1;
    }
    std::cout << "ready" << std::endl;
    wait_for_end_of_input();
    return 0;
}

// Threads that wait until they are let go, and are joined then.
class WaitingThreads {
public:
    explicit WaitingThreads(int count) {
        const std::shared_future<void> go = go_.get_future().share();
        for (int i = 0; i < count; ++i) threads_.emplace_back([go] { go.wait(); });
    }
    ~WaitingThreads() { join(); }
    WaitingThreads(const WaitingThreads&) = delete;
    WaitingThreads& operator=(const WaitingThreads&) = delete;

    void join() {
        if (threads_.empty()) return;
        go_.set_value();
        for (std::thread& thread : threads_) thread.join();
        threads_.clear();
    }

private:
    std::promise<void> go_;
    std::vector<std::thread> threads_;
};

int threads(int count) {
    WaitingThreads waiting(count);
    std::cout << "ready" << std::endl;
    wait_for_end_of_input();
    waiting.join();
    std::cout << "joined" << std::endl;
    ::pause();
    return 0;
}

// The file is complete once it has its name.
void write_own_process_id(const std::string& file) {
    std::ofstream(file + ".partial") << current_process_id() << std::endl;
    std::rename((file + ".partial").c_str(), file.c_str());
}

int detach(int count, const std::string& file) {
    WaitingThreads waiting(count);
    const bool forked = run_in_detached_child([&file] { write_own_process_id(file); });
    std::cout << (forked ? "forked" : "not forked") << std::endl;
    return 0;
}

int autostart(const std::string& what) {
    const auto files = make_system_file_ops();
    if (what == "query") {
        std::cout << (autostart_enabled(*files, user_folders_from_environment()) ? "on" : "off") << std::endl;
        return 0;
    }
    Status<std::string> changed =
        set_autostart(*files, user_folders_from_environment(), UiLanguage::English, what == "on");
    std::cout << (changed ? "ok" : changed.error()) << std::endl;
    return 0;
}

int adopt(const std::filesystem::path& file, const std::vector<std::string>& folders) {
    SessionFolders session;
    for (const std::string& folder : folders) {
        const std::size_t equals = folder.find('=');
        session.emplace_back(folder.substr(0, equals), folder.substr(equals + 1));
    }
    const Result<UserFolders> adopted = adopt_session(UiLanguage::English, session, user_folders_from_environment());
    if (!adopted) {
        std::cout << "refused " << adopted.error() << std::endl;
        return 1;
    }
    // As the elevated run makes its file operations once the session is adopted.
    const auto files = make_system_file_ops(works_for_another_user() ? CreatedEntryOwner::FolderOwner
                                                                     : CreatedEntryOwner::Process);
    if (IoStatus written = files->write_new_file(file, "x"); !written) {
        std::cout << "could not write " << file << std::endl;
        return 1;
    }
    // The environment as it came, then the folders the run works with.
    Result<std::filesystem::path> folder = runtime_folder(UiLanguage::English, adopted.value());
    std::cout << std::getenv("HOME") << "\n"
              << adopted.value().home() << "\n"
              << default_data_dir(adopted.value()).string() << "\n"
              << (folder ? folder.value().string() : folder.error()) << std::endl;
    return 0;
}

int session() {
    const UserFolders user = user_folders_from_environment();
    for (const auto& [name, value] : session_folders(user)) std::cout << name << "=" << value << "\n";
    std::cout << "\n" << user.home() << "\n" << default_data_dir(user).string() << std::endl;
    return 0;
}

// Answers ShowItems as a file manager would, and says what it was asked to show.
class FileManager : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != "ShowItems") return false;
        std::cout << message.arguments().value(0).toStringList().join(' ').toStdString() << std::endl;
        connection.send(message.createReply());
        return true;
    }
};

int file_manager(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    FileManager manager;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject("/org/freedesktop/FileManager1", &manager) ||
        !bus.registerService("org.freedesktop.FileManager1"))
        return 1;
    std::cout << "ready" << std::endl;
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
        char byte;
        if (::read(0, &byte, 1) <= 0) app.quit();
    });
    return app.exec();
}

// Qt connects to the session bus once per process: a reveal on a bus of the test's own runs here.
int reveal(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bool shown = true;
    show_in_file_manager(argv[2], true, [&shown] { shown = false; });
    std::cout << (shown ? "shown" : "not shown") << std::endl;
    return 0;
}

int run(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "later" && argc > 2) {
        std::cout << "waiting" << std::endl;
        wait_for_end_of_input();
        return run(argc - 1, argv + 1);
    }
    if (argc == 1 && std::getenv("QUENDREL_PROBE_MARK") != nullptr) {
        std::ofstream(std::getenv("QUENDREL_PROBE_MARK")) << "started\n";
        return 0;
    }
    if (command == "file-manager") return file_manager(argc, argv);
    if (command == "reveal" && argc == 3) return reveal(argc, argv);
    if (command == "autostart" && argc == 3) return autostart(argv[2]);
    if (command == "session" && argc == 2) return session();
    if (command == "adopt" && argc >= 3) return adopt(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    if (command == "threads" && argc == 3) return threads(std::atoi(argv[2]));
    if (command == "detach" && argc == 4) return detach(std::atoi(argv[2]), argv[3]);
    if (command == "lock" && argc == 3) return lock(argv[2]);
    if (command == "listen" && argc == 3) return listen(argv[2]);
    if (command == "signal" && argc == 4)
        return signal_instance_event(argv[2], std::string(argv[3]) == "show" ? InstanceEvent::Show : InstanceEvent::Reload).ok() ? 0 : 1;
    if (command == "language") {
        std::cout << (system_language_is_german() ? "german" : "other") << std::endl;
        return 0;
    }
    return 2;
}

}  // namespace
}  // namespace quendrel

int main(int argc, char** argv) { return quendrel::run(argc, argv); }
