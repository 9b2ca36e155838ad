/*
 * Shows message boxes with Qt's QMessageBox when a QApplication runs; otherwise it writes the text
 * to stderr and returns the closed answer. Each box carries the level's icon and the requested
 * buttons. Escape is bound to the button that stands for closing: Ok, No or Cancel. The clicked
 * standard button is mapped back to a BoxAnswer.
 */
#include "platform/message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>
#include <iostream>

namespace quendrel {
namespace {

QMessageBox::Icon icon_of(BoxLevel level) {
    switch (level) {
        case BoxLevel::Information: return QMessageBox::Information;
        case BoxLevel::Warning: return QMessageBox::Warning;
        case BoxLevel::Error: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

BoxAnswer answer_of(QMessageBox::StandardButton button, BoxButtons buttons) {
    switch (button) {
        case QMessageBox::Ok: return BoxAnswer::Ok;
        case QMessageBox::Yes: return BoxAnswer::Yes;
        case QMessageBox::No: return BoxAnswer::No;
        // Cancel, and NoButton when nothing was clicked, go through closed_answer, which gives
        // Cancel for Yes/No/Cancel.
        default: return closed_answer(buttons);
    }
}

BoxAnswer show_qt_box(const BoxParent& parent, BoxLevel level, BoxButtons buttons, const std::string& text) {
    QMessageBox box(icon_of(level), "Quendrel", QString::fromStdString(text), QMessageBox::NoButton, parent.widget());
    if (buttons == BoxButtons::Ok) {
        box.setEscapeButton(box.addButton(QMessageBox::Ok));
    } else {
        box.addButton(QMessageBox::Yes);
        QPushButton* no = box.addButton(QMessageBox::No);
        // For Yes/No, Escape counts as No; for Yes/No/Cancel a Cancel button is added and takes
        // that role.
        box.setEscapeButton(buttons == BoxButtons::YesNo ? no : box.addButton(QMessageBox::Cancel));
    }
    if (parent.window() != nullptr) {
        box.winId();  // creates the native window, so it can be owned by the parent window
        box.windowHandle()->setTransientParent(parent.window());
    }
    box.exec();
    return answer_of(box.standardButton(box.clickedButton()), buttons);
}

class SystemMessageBoxes : public MessageBoxes {
public:
    BoxAnswer show(const BoxParent& parent, BoxLevel level, BoxButtons buttons, const std::string& text) override {
        // A plain QCoreApplication cannot show widgets, so this cast also sends console-only runs
        // to stderr.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
            std::cerr << "Quendrel (" << box_level_name(level) << "): " << text << std::endl;
            return closed_answer(buttons);
        }
        return show_qt_box(parent, level, buttons, text);
    }
};

}  // namespace

MessageBoxes& system_message_boxes() {
    static SystemMessageBoxes boxes;
    return boxes;
}

}  // namespace quendrel
