// Names and paths are the user's: every text that shows one shows it as typed, markup and all, and
// nothing that a name names is loaded.

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <memory>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <functional>

#include "ui/window_fixtures.h"
#include "ui/window_test_support.h"

namespace quendrel::test {
namespace {

// Stands in for the disk: a rich text that loads its picture asks here.
class PictureProbe : public QQuickImageProvider {
public:
    explicit PictureProbe(int& requests) : QQuickImageProvider(QQuickImageProvider::Image), requests_(requests) {}

    QImage requestImage(const QString&, QSize* size, const QSize&) override {
        ++requests_;
        QImage picture(200, 200, QImage::Format_RGB32);
        picture.fill(Qt::red);
        if (size != nullptr) *size = picture.size();
        return picture;
    }

private:
    int& requests_;
};

// Bold, an entity and a picture: as rich text each would show differently from the typed text.
const std::string marked = "A <b>x</b> &amp; <img src=\"image://probe/p.png\"> 1";

std::string with_mark(const std::string& text) { return text + " " + marked; }

MappingRow marked_mapping_row(bool missing) {
    MappingRow row;
    row.original_folder = with_mark("/home/u/x<i>dir");
    row.original_file_name = with_mark("game.ini");
    row.set_folder = with_mark("/home/u/sets");
    row.set_file_name = with_mark("fast.ini");
    row.uses_original = false;
    row.same_folder = false;
    row.set_file_missing = missing;
    return row;
}

// Every name, folder and file name the window can show holds markup.
void show_marked_names(SettingsWindow& window) {
    const QString name = QString::fromStdString(marked);
    window.set_ui_english(true);
    window.set_programs({{with_mark("Fast"), with_mark("Game"), false}});
    window.set_selected_program_index(0);
    window.set_program_name(name);
    window.set_active_set_name(name);
    window.set_default_set_active(false);
    window.set_default_set_name(name);
    window.set_config_sets({{"", with_mark("Default"), false, false}, {"Ctrl+Alt+1", with_mark("Fast"), true, false}});
    window.set_selected_set_index(1);
    window.set_selected_set_name(name);
    window.set_selected_set_active(true);
    window.set_status_text(QString::fromStdString(with_mark("“Fast” activated for")));
    window.set_hotkey_message(QString::fromStdString(with_mark("in use")));
    window.set_mapping_rows({marked_mapping_row(false), marked_mapping_row(true)});
    window.set_original_files({{with_mark("/home/u/x<i>dir"), with_mark("game.ini"), with_mark("Fast"), true, false},
                               {with_mark("/home/u"), with_mark("gone.ini"), "", false, false}});
    window.set_set_dialog_rows({marked_mapping_row(false), marked_mapping_row(true)});
}

// A label of the window that shows its text as plain text: what a shown name must look like.
class PlainLabel {
public:
    explicit PlainLabel(QQuickWindow* window) {
        QQmlComponent component(qmlEngine(window));
        component.setData("import QtQuick\nText { textFormat: Text.PlainText }", QUrl());
        label_.reset(qobject_cast<QQuickItem*>(component.create()));
        label_->setParentItem(window->contentItem());
        label_->setVisible(false);
    }

    // The natural width of the text, and the height it takes at the width and wrapping of `shown`.
    QSizeF size_of(const QString& text, const QQuickItem* shown) {
        label_->setProperty("font", shown->property("font"));
        label_->setProperty("wrapMode", shown->property("wrapMode"));
        label_->setWidth(shown->width());
        label_->setProperty("text", text);
        return {label_->implicitWidth(), label_->property("contentHeight").toReal()};
    }

private:
    std::unique_ptr<QQuickItem> label_;
};

QList<QQuickItem*> all_items(QQuickItem* root) {
    QList<QQuickItem*> found{root};
    for (qsizetype i = 0; i < found.size(); ++i) found.append(found[i]->childItems());
    return found;
}

struct View {
    const char* name;
    std::function<void(SettingsWindow&)> open;
    int at_least;  // texts with the mark this view shows
};

void PrintTo(const View& view, std::ostream* os) { *os << view.name; }

class MarkedNames : public ::testing::TestWithParam<View> {};

// As wide and as high as a plain-text label of the same font: no bold run, no entity turned into
// its character, no picture.
TEST_P(MarkedNames, AreShownAsTypedAndLoadNothing) {
    WindowUnderTest ui;
    int requests = 0;
    qmlEngine(ui.quick_window())->addImageProvider(QStringLiteral("probe"), new PictureProbe(requests));
    show_marked_names(ui.window());
    GetParam().open(ui.window());
    ui.settle();

    PlainLabel plain(ui.quick_window());
    int shown = 0;
    for (QQuickItem* item : all_items(ui.quick_window()->contentItem())) {
        const QString text = text_of(item);
        if (!item->inherits("QQuickText") || !item->isVisible() || !text.contains("<b>x</b>")) continue;
        ++shown;
        const QSizeF expected = plain.size_of(text, item);
        EXPECT_NEAR(item->implicitWidth(), expected.width(), 1.0) << text.toStdString();
        EXPECT_NEAR(item->property("contentHeight").toReal(), expected.height(), 1.0) << text.toStdString();
    }
    EXPECT_GE(shown, GetParam().at_least);
    EXPECT_EQ(requests, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Views, MarkedNames,
    ::testing::Values(
        View{"config_sets_tab", [](SettingsWindow&) {}, 12},
        View{"original_files_tab", [](SettingsWindow& w) { w.set_program_tab(1); }, 8},
        View{"set_dialog",
             [](SettingsWindow& w) {
                 w.set_set_dialog_title("Edit config set");
                 w.set_set_dialog_open(true);
             },
             6},
        View{"default_set_dialog",
             [](SettingsWindow& w) {
                 w.set_set_dialog_is_default(true);
                 w.set_set_dialog_open(true);
             },
             1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MarkedHint, AFolderInAHoverHintIsShownAsTyped) {
    WindowUnderTest ui;
    show_marked_names(ui.window());
    ui.settle();
    ui.hover(ui.item("openOriginalButton"));
    const QString hint = ui.hover_hint().text();
    ASSERT_TRUE(hint.contains("x<i>dir")) << hint.toStdString();
    QQuickItem* message = ui.item("statusMessage");
    EXPECT_EQ(text_of(message), hint);
    PlainLabel plain(ui.quick_window());
    EXPECT_NEAR(message->implicitWidth(), plain.size_of(hint, message).width(), 1.0);
}

}  // namespace
}  // namespace quendrel::test
