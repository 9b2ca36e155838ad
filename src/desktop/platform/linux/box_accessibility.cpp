#include "platform/linux/box_accessibility.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "platform/linux/box_text.h"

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

// The row of a box's or a picker's buttons is no control of its own: the toolkit's interface reports
// it focused while one of its buttons is.
class ButtonRowAccessible : public QAccessibleWidget {
public:
    explicit ButtonRowAccessible(QWidget* row) : QAccessibleWidget(row, QAccessible::Grouping) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = QApplication::focusWidget() == widget();
        return state;
    }
};

// Installed after the toolkit's own factory (which comes with the application), so asked first.
QAccessibleInterface* box_element(const QString& class_name, QObject* object) {
    if (class_name == QLatin1String("QMessageBox")) {
        return new ModalAccessible(static_cast<QWidget*>(object), QAccessible::AlertMessage);
    }
    if (class_name == QLatin1String("QFileDialog")) return new ModalAccessible(static_cast<QWidget*>(object), QAccessible::Dialog);
    if (class_name == QLatin1String("QDialogButtonBox")) return new ButtonRowAccessible(static_cast<QWidget*>(object));
    // A paragraph of a box: a text named by what it says (its accessible name).
    if (class_name == QLatin1String(BoxText::staticMetaObject.className())) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StaticText);
    }
    return nullptr;
}

}  // namespace

void install_box_accessibility() { QAccessible::installFactory(&box_element); }

}  // namespace quendrel
