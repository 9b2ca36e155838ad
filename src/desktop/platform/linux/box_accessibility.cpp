#include "platform/linux/box_accessibility.h"

#include <QAccessibleWidget>
#include <QFileDialog>
#include <QMessageBox>

namespace quendrel {
namespace {

// The toolkit's own interfaces of a box or a picker report them as modal to no one, so that a screen
// reader would offer the window behind them as if it could be used.
class ModalAccessible : public QAccessibleWidget {
public:
    ModalAccessible(QWidget* window, QAccessible::Role role) : QAccessibleWidget(window, role) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (widget()->isModal()) state.modal = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        if (const auto* box = qobject_cast<const QMessageBox*>(widget()); box != nullptr && kind == QAccessible::Value) {
            return box->text();
        }
        return QAccessibleWidget::text(kind);
    }
};

// Installed after the toolkit's own factory (which comes with the application), so asked first.
QAccessibleInterface* box_element(const QString& class_name, QObject* object) {
    if (class_name == QLatin1String("QMessageBox")) {
        return new ModalAccessible(static_cast<QWidget*>(object), QAccessible::AlertMessage);
    }
    if (class_name == QLatin1String("QFileDialog")) return new ModalAccessible(static_cast<QWidget*>(object), QAccessible::Dialog);
    return nullptr;
}

}  // namespace

void install_box_accessibility() { QAccessible::installFactory(&box_element); }

}  // namespace quendrel
