#include "platform/linux/box_focus.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QShortcut>

#include "platform/linux/box_text.h"

namespace quendrel {
namespace {

// What the mouse selected in the box's text: a box holds one selection at a time.
QString selected_in(const QMessageBox& box) {
    for (const BoxText* text : box.findChildren<BoxText*>()) {
        if (!text->selected_text().isEmpty()) return text->selected_text();
    }
    // The toolkit's own labels, where the box keeps the toolkit's layout: they give the text's line
    // breaks as paragraph separators.
    for (const QLabel* label : box.findChildren<QLabel*>()) {
        if (label->isVisible() && label->hasSelectedText()) {
            return label->selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        }
    }
    return {};
}

}  // namespace

void keep_focus_on_buttons(QMessageBox& box) {
    for (QLabel* label : box.findChildren<QLabel*>()) label->setFocusPolicy(Qt::NoFocus);
    auto* copy = new QShortcut(QKeySequence::Copy, &box);
    QObject::connect(copy, &QShortcut::activated, &box, [&box] {
        if (const QString selected = selected_in(box); !selected.isEmpty()) QGuiApplication::clipboard()->setText(selected);
    });
}

}  // namespace quendrel
