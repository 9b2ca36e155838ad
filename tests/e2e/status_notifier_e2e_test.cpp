// The tray menu as a StatusNotifierItem host (the panels of KDE, of GNOME with AppIndicator support,
// and most others) gets it: over D-Bus as a dbusmenu, from the program users run.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "desktop.h"

namespace quendrel::testing {
namespace {

// A panel on a session bus of its own: the StatusNotifierWatcher with a host registered
// (status_notifier_host.py), which reads the menu of the item that registers.
class StatusNotifierPanel {
public:
    explicit StatusNotifierPanel(const UserSession& user) {
        bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!bus_.waitForStarted() || !wait_until([&] { return bus_.canReadLine(); }, std::chrono::seconds(10))) return;
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
        QProcessEnvironment environment = user.environment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", address_);
        host_.setProcessEnvironment(environment);
        host_.start("/usr/bin/python3", {QString::fromUtf8(QUENDREL_STATUS_NOTIFIER_HOST)});
        if (next_line() != "ready") address_.clear();
    }

    ~StatusNotifierPanel() {
        for (QProcess* process : {&host_, &bus_}) {
            process->terminate();
            if (!process->waitForFinished(5000)) process->kill();
            process->waitForFinished();
        }
    }

    bool ready() const { return !address_.isEmpty(); }
    const QString& bus_address() const { return address_; }

    // Waits until an item registers with the watcher.
    bool item_registered() { return next_line().startsWith("registered "); }

    // The item's menu as the host fetches it.
    QJsonObject menu() {
        host_.write("\n");
        return QJsonDocument::fromJson(next_line().toUtf8()).object();
    }

private:
    QString next_line() {
        if (!wait_until([&] { return host_.canReadLine(); })) return {};
        return QString::fromUtf8(host_.readLine()).trimmed();
    }

    QProcess bus_;
    QProcess host_;
    QString address_;
};

// What a dbusmenu host shows for a label: "__" is one "_", and a single "_" only marks the next
// character as the access key.
QString shown_by_host(const QString& label) {
    QString shown;
    for (qsizetype at = 0; at < label.size(); ++at) {
        if (label[at] != '_') shown += label[at];
        else if (at + 1 < label.size() && label[at + 1] == '_') shown += label[++at];
    }
    return shown;
}

// Hosts take the first single "_" as the mark; some show any later one as it is.
int access_key_marks(const QString& label) {
    int marks = 0;
    for (qsizetype at = 0; at < label.size(); ++at) {
        if (label[at] != '_') continue;
        if (at + 1 < label.size() && label[at + 1] == '_') ++at;
        else ++marks;
    }
    return marks;
}

void collect_items(const QJsonObject& node, std::vector<QJsonObject>& items) {
    items.push_back(node["properties"].toObject());
    for (const QJsonValue child : node["children"].toArray()) collect_items(child.toObject(), items);
}

std::optional<QJsonObject> item_shown_as(const std::vector<QJsonObject>& items, const QString& text) {
    for (const QJsonObject& item : items)
        if (item.contains("label") && shown_by_host(item["label"].toString()) == text) return item;
    return std::nullopt;
}

void write_config_with_awkward_names(const UserSession& user) {
    write_text(user.data_folder() / "config.json", R"({
  "version": 2,
  "next_id": 11,
  "programs": [
    {
      "id": 1,
      "name": "my_game",
      "targets": [],
      "sets": [
        { "id": 2, "name": "Default", "files": [] },
        { "id": 3, "name": "fast_mode", "hotkey": "Strg+Alt+K", "files": [] },
        { "id": 4, "name": "A_&B", "hotkey": "Strg+Esc", "files": [] }
      ]
    },
    {
      "id": 5,
      "name": "Tom & Jerry",
      "targets": [],
      "sets": [ { "id": 6, "name": "A&B", "files": [] }, { "id": 7, "name": "__init__ & more_", "files": [] } ]
    },
    {
      "id": 8,
      "name": "Rock&Roll&",
      "targets": [],
      "sets": [ { "id": 9, "name": "&", "files": [] }, { "id": 10, "name": "Tab\tbed", "files": [] } ]
    }
  ]
})");
}

TEST(TrayMenuOnAStatusNotifierHost, ShowsEveryNameAsTypedAndTheHotkeyAsItsKeys) {
    Desktop desktop(false);  // no XEmbed tray: the panel on the bus is the notification area
    ASSERT_TRUE(desktop.ready()) << "Xvfb did not start";
    UserSession user{&desktop};
    StatusNotifierPanel panel(user);
    ASSERT_TRUE(panel.ready()) << "no session bus or no watcher";
    write_config_with_awkward_names(user);
    user.set_variable("DBUS_SESSION_BUS_ADDRESS", panel.bus_address());
    user.start_tray_instance();
    ASSERT_TRUE(panel.item_registered());

    std::vector<QJsonObject> items;
    collect_items(panel.menu(), items);
    std::vector<QString> labels;
    for (const QJsonObject& item : items) {
        if (!item.contains("label")) continue;
        const QString label = item["label"].toString();
        labels.push_back(shown_by_host(label));
        EXPECT_FALSE(label.contains('\t')) << label.toStdString();
        EXPECT_LE(access_key_marks(label), 1) << label.toStdString();
    }
    const auto listed = [&](const QString& text) {
        QString all;
        for (const QString& label : labels) all += "\n" + label;
        return item_shown_as(items, text) ? ::testing::AssertionSuccess()
                                          : ::testing::AssertionFailure() << text.toStdString() << " not in" << all.toStdString();
    };
    for (const char* text : {"Open settings", "Quit", "my_game  (Default)", "Default", "Tom & Jerry  (A&B)", "A&B",
                             "__init__ & more_", "Rock&Roll&  (&)", "&", "fast_mode",
                             "Tab bed"}) {
        EXPECT_TRUE(listed(QString::fromUtf8(text)));
    }

    // A working hotkey goes in the item's own property, as the host shows keys; one in use follows
    // the label with its note.
    const auto fast = item_shown_as(items, "fast_mode");
    ASSERT_TRUE(fast);
    EXPECT_EQ((*fast)["shortcut"].toArray(), QJsonArray({QJsonArray({"Control", "Alt", "K"})}));
    EXPECT_TRUE(listed("A_&B  Ctrl+Esc (in use)"));
    EXPECT_FALSE((*item_shown_as(items, "Default")).contains("shortcut"));
}

}  // namespace
}  // namespace quendrel::testing
