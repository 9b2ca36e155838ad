/*
 * Hands paths and web addresses to the desktop: xdg-open is started detached for opening, and the
 * session bus's FileManager1 ShowItems call reveals an item. Paths are made absolute first. When
 * revealing fails, the parent folder is opened instead. A web address goes out only when it parses
 * as https with a host.
 */
#include "platform/desktop_open.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QUrl>

namespace quendrel {
namespace {

bool xdg_open(const QString& argument) { return QProcess::startDetached("xdg-open", {argument}); }

QString native(const std::filesystem::path& path) { return QString::fromStdString(std::filesystem::absolute(path).string()); }

bool file_manager_shows(const std::filesystem::path& path) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{QUrl::fromLocalFile(native(path)).toString(QUrl::FullyEncoded)} << QString();
    constexpr int timeout_ms = 5000;
    // Waits up to five seconds; any reply but a normal one, such as an error or a timeout, counts
    // as failure.
    return bus.call(call, QDBus::Block, timeout_ms).type() == QDBusMessage::ReplyMessage;
}

}  // namespace

bool open_path(const std::filesystem::path& path) { return xdg_open(native(path)); }

void open_web_address(const std::string& address) {
    QUrl url(QString::fromStdString(address));
    if (url.isValid() && url.scheme() == "https" && !url.host().isEmpty()) xdg_open(url.toString(QUrl::FullyEncoded));
}

bool show_in_file_manager(const std::filesystem::path& path, bool reveal) {
    if (!reveal) return open_path(path);
    return file_manager_shows(path) || open_path(std::filesystem::absolute(path).parent_path());
}

}  // namespace quendrel
