#include "platform/boxes_closed_on_termination.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>

#include "platform/termination.h"

namespace quendrel {
namespace {

// The request is only held while a switch runs, and a switch lets the event loop run only while a box
// of its own is open: every box open now belongs to it, or lies beneath one that does.
void close_open_boxes() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) box->close();
    }
}

}  // namespace

BoxesClosedOnTermination::BoxesClosedOnTermination(int termination_notice) {
    if (termination_notice < 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(termination_notice, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [termination_notice] {
        take_termination_notice(termination_notice);
        close_open_boxes();
    });
}

BoxesClosedOnTermination::~BoxesClosedOnTermination() = default;

}  // namespace quendrel
