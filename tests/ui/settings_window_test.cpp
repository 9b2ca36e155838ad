/*
 * Checks SettingsWindow's property interface with no view loaded. The tests cover its starting
 * values, which properties are writable, that a setter notifies only when the value changes, and
 * that list models expose each record field as a named role.
 */
#include <gtest/gtest.h>

#include <QMetaProperty>
#include <set>
#include <string>

#include "win/settings_window.h"

namespace quendrel {
namespace {

TEST(SettingsWindowInterface, StartsWithTheDefaultsAFreshWindowShows) {
    SettingsWindow window;
    EXPECT_FALSE(window.ui_english());
    EXPECT_EQ(window.language_index(), 0);
    EXPECT_EQ(window.version_text(), "0.1.0");
    EXPECT_EQ(window.selected_program_index(), -1);
    EXPECT_EQ(window.status_text(), "Bereit");
    EXPECT_TRUE(window.status_ok());
    EXPECT_TRUE(window.hotkey_status_ok());
    EXPECT_EQ(window.default_set_name(), "Default");
    EXPECT_TRUE(window.default_set_active());
    EXPECT_EQ(window.selected_set_index(), 0);
    EXPECT_EQ(window.programs()->count(), 0);
    EXPECT_EQ(window.set_dialog_rows()->count(), 0);
}

TEST(SettingsWindowInterface, OnlyTheFourTwoWayPropertiesAreWritableFromTheView) {
    SettingsWindow window;
    const QMetaObject* meta = window.metaObject();
    std::set<std::string> writable;
    int own_properties = 0;
    // Starting at propertyOffset counts only the properties SettingsWindow declares itself, not
    // inherited ones such as objectName.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        ++own_properties;
        if (meta->property(i).isWritable()) writable.insert(meta->property(i).name());
    }
    EXPECT_EQ(own_properties, 35);
    EXPECT_EQ(writable, (std::set<std::string>{"autostart_enabled", "program_tab", "program_dialog_name",
                                               "set_dialog_name"}));
}

TEST(SettingsWindowInterface, AWriteNotifiesOnlyWhenTheValueChanges) {
    SettingsWindow window;
    int notices = 0;
    QObject::connect(&window, &SettingsWindow::status_textChanged, [&] { ++notices; });
    // "Bereit" equals the starting value and the third write repeats the second, so only the
    // second write notifies.
    window.set_status_text("Bereit");
    window.set_status_text("Autostart aktiviert");
    window.set_status_text("Autostart aktiviert");
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(window.status_text(), "Autostart aktiviert");
}

TEST(SettingsWindowInterface, ListModelsOfferEveryFieldOfTheirRecords) {
    SettingsWindow window;
    // The record is initialised by position, so each value goes to MappingRow's fields in
    // declaration order.
    window.set_mapping_rows({MappingRow{"%HOME%/sets", "a.ini", "%HOME%", "a.ini", false, true, false, false, true}});
    RowListModel* model = window.mapping_rows();
    const QHash<int, QByteArray> roles = model->roleNames();
    // Each role id is looked up by name through roleNames, so the test does not depend on the
    // numbering of the roles.
    auto field = [&](const QByteArray& name) { return model->data(model->index(0), roles.key(name)); };
    EXPECT_EQ(field("set_folder").toString(), "%HOME%/sets");
    EXPECT_EQ(field("original_folder").toString(), "%HOME%");
    EXPECT_TRUE(field("set_file_missing").toBool());
    EXPECT_FALSE(field("uses_original").toBool());
    EXPECT_FALSE(field("same_folder").toBool());
    EXPECT_TRUE(field("original_missing").toBool());
    // Nine roles are expected, as many as the values given to the record.
    EXPECT_EQ(roles.size(), 9);
}

}  // namespace
}  // namespace quendrel
