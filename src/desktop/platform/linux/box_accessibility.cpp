#include "platform/linux/box_accessibility.h"

#include <QAccessibleWidget>
#include <QMessageBox>

namespace quendrel {
namespace {

// The toolkit's own interface of a box reports it as modal to no one, so that a screen reader would
// offer the window behind it as if it could be used.
class BoxAccessible : public QAccessibleWidget {
public:
    explicit BoxAccessible(QMessageBox* box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (widget()->isModal()) state.modal = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return static_cast<const QMessageBox*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

// Installed after the toolkit's own factory (which comes with the application), so asked first.
QAccessibleInterface* box_element(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String("QMessageBox")) return nullptr;
    return new BoxAccessible(static_cast<QMessageBox*>(object));
}

}  // namespace

void install_box_accessibility() { QAccessible::installFactory(&box_element); }

}  // namespace quendrel
