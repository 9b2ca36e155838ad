#pragma once
// A file-mapping table on the window's mapping rows, and the records it is tested with.

#include <QAccessible>
#include <string>
#include <vector>

#include "ui/component_support.h"

namespace quendrel::test {

// A target the selected set keeps.
inline MappingRow kept_row(const std::string& name, bool folder = false) {
    MappingRow row;
    row.original_folder = "%XDG_CONFIG_HOME%/racer";
    row.original_file_name = name;
    row.is_folder = folder;
    return row;
}

// A target the selected set replaces by `file` in `folder` (the original's folder when empty).
inline MappingRow replaced_row(const std::string& name, const std::string& file, const std::string& folder = "",
                               bool version_missing = false) {
    const std::string original_folder = "%XDG_CONFIG_HOME%/racer";
    return {.set_folder = folder.empty() ? original_folder : folder,
            .set_file_name = file,
            .original_folder = original_folder,
            .original_file_name = name,
            .set_file_missing = version_missing,
            .uses_original = false,
            .same_folder = folder.empty()};
}

class MappingTableUnderTest {
public:
    MappingTableUnderTest(WindowUnderTest& ui, const std::vector<MappingRow>& rows, int width = 700, int height = 600)
        : ui_(ui) {
        ui.window().set_mapping_rows(rows);
        table_ = make_component(ui, QString("FileMappingTable { x: 20; y: 20; width: %1; height: %2 }").arg(width).arg(height));
    }

    QQuickItem* table() const { return table_.get(); }

    // The row showing the entry at `index`, or null while it is not created.
    QQuickItem* row(int index) const {
        for (QQuickItem* row : find_all(table_.get(), "fileMappingRow")) {
            if (row->property("index").toInt() == index) return row;
        }
        ADD_FAILURE() << "no row " << index;
        return nullptr;
    }

    // The element named `name` in the row at `index`, or null when the row has none.
    QQuickItem* in_row(int index, const QString& name) const {
        QQuickItem* shown = row(index);
        return shown == nullptr ? nullptr : ui_.find(name, shown);
    }

private:
    WindowUnderTest& ui_;
    std::unique_ptr<QQuickItem> table_;
};

// Runs the accessible default action of a control, as a screen reader would.
inline void press_accessibly(QQuickItem* item) {
    QAccessibleInterface* exposed = QAccessible::queryAccessibleInterface(item);
    ASSERT_NE(exposed, nullptr);
    ASSERT_NE(exposed->actionInterface(), nullptr);
    exposed->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

inline QString accessible_name(QQuickItem* item) {
    QAccessibleInterface* exposed = QAccessible::queryAccessibleInterface(item);
    return exposed == nullptr ? QString() : exposed->text(QAccessible::Name);
}

}  // namespace quendrel::test
