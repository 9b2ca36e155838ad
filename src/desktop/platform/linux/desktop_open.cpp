/*
 * Hands files, folders and web addresses to the desktop through xdg-open, and asks a file manager
 * over the session D-Bus to point at an item. Opening never waits: xdg-open runs as a child
 * process, and `not_opened` is called only when it fails to start or ends normally with a non-zero
 * code. Revealing tries the FileManager1 ShowItems call first and falls back to opening the item's
 * folder. `not_opened_text` builds the bilingual message that callers show in those cases.
 */
#include "platform/desktop_open.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QUrl>

#include "base/ui_language.h"

namespace quendrel {
namespace {

// xdg-open ends with 0 once something took the argument; on some desktops only when that program
// ends, so it is watched without waiting. An opener ended by a signal (the program quitting under it)
// reports nothing.
void xdg_open(const QString& argument, NotOpened not_opened) {
    // Owned by the application object, so it lives on after this call until one of the handlers
    // below deletes it.
    auto* opener = new QProcess(QCoreApplication::instance());
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(opener, &QProcess::finished, opener, [opener, not_opened](int code, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && code != 0) not_opened();
        opener->deleteLater();
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, not_opened](QProcess::ProcessError error) {
        // Other errors, such as a crash, are followed by finished, which deletes the process; only
        // a failed start ends without it.
        if (error != QProcess::FailedToStart) return;
        not_opened();
        opener->deleteLater();
    });
    opener->start(QStringLiteral("xdg-open"), {argument});
}

// Made absolute so that the file URL for the file manager does not depend on this process's
// working folder.
QString native(const std::filesystem::path& path) { return QString::fromStdString(std::filesystem::absolute(path).string()); }

bool file_manager_shows(const std::filesystem::path& path) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    // ShowItems takes a list of file URIs and a startup id, which is left empty here.
    call << QStringList{QUrl::fromLocalFile(native(path)).toString(QUrl::FullyEncoded)} << QString();
    constexpr int timeout_ms = 5000;
    // Blocks for up to five seconds; an error reply or a timeout counts as not shown, so the
    // caller falls back.
    return bus.call(call, QDBus::Block, timeout_ms).type() == QDBusMessage::ReplyMessage;
}

}  // namespace

std::string not_opened_text(UiLanguage language, const std::string& what, bool reveal, bool missing) {
    const std::string failed =
        reveal ? bilingual(language, what + " konnte nicht im Dateimanager angezeigt werden: ",
                           "Could not show " + what + " in the file manager: ")
               : bilingual(language, what + " konnte nicht geöffnet werden: ", "Could not open " + what + ": ");
    // Missing is checked before reveal, so a missing item gets the same ending whether it was to
    // be shown or opened.
    if (missing) return failed + bilingual(language, "Es ist nicht vorhanden.", "it does not exist.");
    if (reveal) return failed + bilingual(language, "Kein Dateimanager hat es gezeigt.", "no file manager showed it.");
    return failed + bilingual(language, "Kein Programm des Desktops hat es geöffnet.",
                              "no application of the desktop opened it.");
}

void open_path(const std::filesystem::path& path, NotOpened not_opened) { xdg_open(native(path), std::move(not_opened)); }

void open_web_address(const std::string& address, NotOpened not_opened) {
    QUrl url(QString::fromStdString(address));
    // Only https addresses with a host are passed on; anything else is dropped without calling
    // `not_opened`.
    if (url.isValid() && url.scheme() == "https" && !url.host().isEmpty()) {
        xdg_open(url.toString(QUrl::FullyEncoded), std::move(not_opened));
    }
}

void show_in_file_manager(const std::filesystem::path& path, bool reveal, NotOpened not_opened) {
    if (!reveal) return open_path(path, std::move(not_opened));
    // When the file manager answers, nothing more happens; otherwise the parent folder is opened,
    // e.g. for /home/a/b.txt the folder /home/a.
    if (file_manager_shows(path)) return;
    open_path(std::filesystem::absolute(path).parent_path(), std::move(not_opened));
}

}  // namespace quendrel
