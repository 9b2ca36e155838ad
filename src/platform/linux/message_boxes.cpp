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
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
            std::cerr << "Quendrel (" << box_level_name(level) << "): " << text << std::endl;
            return closed_answer(buttons);
        }
        return show_qt_box(parent, level, buttons, text);
    }
};

MessageBoxes* current_boxes = nullptr;

}  // namespace

const char* box_level_name(BoxLevel level) {
    switch (level) {
        case BoxLevel::Information: return "information";
        case BoxLevel::Warning: return "warning";
        case BoxLevel::Error: return "error";
    }
    return "";
}

BoxAnswer closed_answer(BoxButtons buttons) {
    switch (buttons) {
        case BoxButtons::Ok: return BoxAnswer::Ok;
        case BoxButtons::YesNo: return BoxAnswer::No;
        case BoxButtons::YesNoCancel: return BoxAnswer::Cancel;
    }
    return BoxAnswer::Cancel;
}

MessageBoxes& system_message_boxes() {
    static SystemMessageBoxes boxes;
    return boxes;
}

MessageBoxes& message_boxes() { return current_boxes != nullptr ? *current_boxes : system_message_boxes(); }

void set_message_boxes(MessageBoxes* boxes) { current_boxes = boxes; }

BoxAnswer message_box(const BoxParent& parent, BoxLevel level, BoxButtons buttons, const std::string& text) {
    return message_boxes().show(parent, level, buttons, text);
}

void show_error(const BoxParent& parent, const std::string& text) {
    message_box(parent, BoxLevel::Error, BoxButtons::Ok, text);
}

void show_warnings(const BoxParent& parent, const std::vector<std::string>& texts) {
    if (texts.empty()) return;
    std::string joined = texts.front();
    for (std::size_t i = 1; i < texts.size(); ++i) joined += "\n\n" + texts[i];
    message_box(parent, BoxLevel::Warning, BoxButtons::Ok, joined);
}

bool ask_yes_no(const BoxParent& parent, const std::string& text) {
    return message_box(parent, BoxLevel::Warning, BoxButtons::YesNo, text) == BoxAnswer::Yes;
}

BoxAnswer ask_yes_no_cancel(const BoxParent& parent, const std::string& text) {
    return message_box(parent, BoxLevel::Warning, BoxButtons::YesNoCancel, text);
}

void show_result(const BoxParent& parent, const Outcome& outcome) {
    if (const auto* warnings = std::get_if<Warnings>(&outcome)) show_warnings(parent, warnings->texts);
    if (const auto* error = std::get_if<ErrorText>(&outcome)) show_error(parent, error->text);
}

}  // namespace quendrel
