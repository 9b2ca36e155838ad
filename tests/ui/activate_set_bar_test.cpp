#include <gtest/gtest.h>

#include <QSignalSpy>

#include "ui/component_support.h"

namespace quendrel::test {
namespace {

TEST(ActivateSetBar, Debug) {
    WindowUnderTest ui;
    auto col = make_component(ui, "ColumnLayout { x: 20; y: 20; width: 700; height: 600; spacing: 10; Item { Layout.fillHeight: true; Layout.fillWidth: true } ActivateSetBar { Layout.fillWidth: true } }");
    ASSERT_TRUE(col);
    QQuickItem* bar = ui.item("activateSetBar", col.get());
    QQuickItem* hint = ui.item("activateHint", bar);
    std::printf("bar %g x %g implicit %g; hint w %g h %g ih %g\n", bar->width(), bar->height(), bar->implicitHeight(),
                hint->width(), hint->height(), hint->implicitHeight());
}

}  // namespace
}  // namespace quendrel::test
