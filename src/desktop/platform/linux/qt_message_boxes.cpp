/*
 * Shows a modal Qt message box with the requested icon and buttons, and maps the clicked button to
 * a BoxAnswer. Without a QApplication, the request goes to `box_on_stderr` instead. When the
 * language is German but Qt left its English labels, the buttons are relabelled in German. Before
 * it runs, the box is tied to the parent window, fitted to the screen and kept focused on its
 * buttons.
 */
#include "platform/linux/qt_message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include "platform/linux/box_accessibility.h"
#include "platform/linux/box_fitting.h"
#include "platform/linux/box_focus.h"

namespace quendrel {
namespace {

QMessageBox::Icon icon_of(BoxLevel level) {
    switch (level) {
        case BoxLevel::Information: return QMessageBox::Information;
        case BoxLevel::Warning: return QMessageBox::Warning;
        case BoxLevel::Error: return QMessageBox::Critical;
    }
    // Reached only if `level` holds a value outside the three named ones.
    return QMessageBox::NoIcon;
}

BoxAnswer answer_of(QMessageBox::StandardButton button, BoxButtons buttons) {
    switch (button) {
        case QMessageBox::Ok: return BoxAnswer::Ok;
        case QMessageBox::Yes: return BoxAnswer::Yes;
        case QMessageBox::No: return BoxAnswer::No;
        // Cancel and any other button fall to closed_answer, which decides for this set of
        // buttons.
        default: return closed_answer(buttons);
    }
}

// Where Qt's German translation is not installed, its buttons still read German.
QString german_button_text(QMessageBox::StandardButton button) {
    switch (button) {
        case QMessageBox::Yes: return QStringLiteral("&Ja");
        case QMessageBox::No: return QStringLiteral("&Nein");
        case QMessageBox::Cancel: return QStringLiteral("Abbrechen");
        default: return QStringLiteral("OK");
    }
}

QPushButton* add_button(UiLanguage language, QMessageBox& box, QMessageBox::StandardButton which) {
    QPushButton* button = box.addButton(which);
    // Mnemonic ampersands are stripped before comparing, so "&Yes" matches "Yes".
    const QString english = QString(button->text()).remove(QLatin1Char('&'));
    // A button Qt already translated matches none of these and keeps its text.
    const bool untranslated = english == "OK" || english == "Yes" || english == "No" || english == "Cancel";
    if (language == UiLanguage::German && untranslated) button->setText(german_button_text(which));
    return button;
}

BoxAnswer show_qt_box(UiLanguage language, const BoxParent& parent, BoxLevel level, BoxButtons buttons,
                      const std::string& text) {
    install_box_accessibility();
    QMessageBox box(icon_of(level), "Quendrel", QString::fromStdString(text), QMessageBox::NoButton, parent.widget());
    // Names and paths in the text are the user's: never markup.
    box.setTextFormat(Qt::PlainText);
    if (buttons == BoxButtons::Ok) {
        box.setEscapeButton(add_button(language, box, QMessageBox::Ok));
    } else {
        add_button(language, box, QMessageBox::Yes);
        QPushButton* no = add_button(language, box, QMessageBox::No);
        // Escape chooses No in a Yes/No box and Cancel in the box that has three buttons.
        box.setEscapeButton(buttons == BoxButtons::YesNo ? no : add_button(language, box, QMessageBox::Cancel));
    }
    if (parent.window() != nullptr) {
        box.winId();  // creates the native window, so it can be owned by the parent window
        box.windowHandle()->setTransientParent(parent.window());
    }
    fit_box_to_screen(box, language);
    keep_focus_on_buttons(box);
    box.exec();
    // standardButton maps the clicked push button back to the enum that answer_of switches on.
    return answer_of(box.standardButton(box.clickedButton()), buttons);
}

}  // namespace

BoxAnswer show_qt_message_box(UiLanguage language, const BoxParent& parent, BoxLevel level, BoxButtons buttons,
                              const std::string& text) {
    // A core-only application, or none at all, cannot show widgets, so the text goes to standard
    // error.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return box_on_stderr(language, level, buttons, text);
    }
    return show_qt_box(language, parent, level, buttons, text);
}

}  // namespace quendrel
