#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRawFont>
#include <QTextLayout>

#include "ui/window_test_support.h"

namespace quendrel::test {
namespace {

// The glyphs the icon font draws for a text, after its ligatures ("edit" is one glyph).
QList<quint32> glyphs_of(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) glyphs += run.glyphIndexes();
    return glyphs;
}

struct Icon {
    char16_t code_point;  // as the window names it
    const char* material_name;
};

// Each icon of the window must draw the Material icon of that meaning; the font's own ligature for
// the icon's name tells which glyph that is.
TEST(IconGlyphs, EveryIconOfTheWindowDrawsTheMaterialIconOfItsMeaning) {
    WindowUnderTest ui;
    QQmlComponent component(qmlEngine(ui.quick_window()));
    component.setData("import QtQml\nimport \"qrc:/Quendrel/glyphs.js\" as Glyphs\n"
                      "QtObject { property var table: Glyphs.material }",
                      QUrl("qrc:/test/Glyphs.qml"));
    std::unique_ptr<QObject> holder(component.create());
    ASSERT_TRUE(holder) << component.errorString().toStdString();
    const QVariantMap table = holder->property("table").toMap();

    QFont font(ui.theme().icon_font());
    font.setPixelSize(14);
    const Icon icons[] = {
        {0xE70F, "edit"},         {0xE710, "add"},        {0xE711, "close"},         {0xE712, "more_horiz"},
        {0xE72A, "arrow_forward"}, {0xE73E, "check"},     {0xE74D, "delete"},        {0xE765, "keyboard"},
        {0xE774, "language"},     {0xE7BA, "warning"},    {0xE838, "folder_open"},   {0xE897, "help_outline"},
        {0xE8A5, "description"},  {0xE8A7, "open_in_new"}, {0xE8AB, "swap_horiz"},  {0xE8B7, "folder"},
        {0xE946, "info_outline"}, {0xEB51, "favorite_border"}, {0xEC61, "check_circle"},
    };
    EXPECT_EQ(table.size(), static_cast<qsizetype>(std::size(icons)));
    for (const Icon& icon : icons) {
        const QString glyph = table.value(QString(QChar(icon.code_point))).toString();
        const QList<quint32> by_name = glyphs_of(QString::fromLatin1(icon.material_name), font);
        ASSERT_EQ(by_name.size(), 1) << icon.material_name;
        EXPECT_EQ(glyphs_of(glyph, font), by_name) << icon.material_name;
    }
}

}  // namespace
}  // namespace quendrel::test
