#include "platform/linux/box_fitting.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/linux/box_text.h"
#include "platform/linux/qt_names.h"

namespace quendrel {
namespace {

// The names Qt 6.4 gives the parts of its box (platform/linux/qt_names.h).
constexpr const char* box_text_name = "qt_msgbox_label";
constexpr const char* box_icon_name = "qt_msgboxex_icon_label";
constexpr const char* box_buttons_name = "qt_msgbox_buttonbox";

constexpr int screen_margin = 20;     // kept free beside the box on every side
constexpr int title_allowance = 40;   // a window manager's title bar above the box, as the toolkit guesses it
constexpr int paragraph_gap = 10;
constexpr int narrowest_text = 240;

bool is_list_row(const QString& line) { return line.startsWith(QStringLiteral("• ")); }

// A row that names a file and where it goes ("• a  →  b") keeps both names in sight: each is elided in
// the middle to its half of the width; any other row as a whole.
QString elided_row(const QString& row, const QFontMetrics& metrics, int width) {
    const QString arrow = QStringLiteral("  \u2192  ");
    const qsizetype at = row.indexOf(arrow);
    if (at < 0 || metrics.horizontalAdvance(row) <= width) return metrics.elidedText(row, Qt::ElideMiddle, width);
    const int half = (width - metrics.horizontalAdvance(arrow)) / 2;
    return metrics.elidedText(row.left(at), Qt::ElideMiddle, half) + arrow +
           metrics.elidedText(row.mid(at + arrow.size()), Qt::ElideMiddle, half);
}

// The text in the order it is shown: prose (consecutive lines of one paragraph) and list rows, each
// marked where a blank line came before it.
struct Piece {
    QString text;
    bool list_row = false;
    bool new_paragraph = false;
};

std::vector<Piece> pieces_of(const QString& text) {
    std::vector<Piece> pieces;
    bool new_paragraph = false;
    bool in_prose = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.isEmpty()) {
            new_paragraph = !pieces.empty();
            in_prose = false;
        } else if (is_list_row(line)) {
            pieces.push_back({line, true, new_paragraph});
            new_paragraph = in_prose = false;
        } else if (in_prose) {
            pieces.back().text += QLatin1Char('\n') + line;
        } else {
            pieces.push_back({line, false, new_paragraph});
            new_paragraph = false;
            in_prose = true;
        }
    }
    return pieces;
}

int widest_word(const QString& line, const QFontMetrics& metrics) {
    int widest = 0;
    for (const QString& word : line.split(QLatin1Char(' '))) widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

// The width the text asks for: its widest list row, and its prose up to the width a paragraph reads
// well at, or wider where a word (a path, mostly) needs it to be seen whole on one line.
int wanted_width(const std::vector<Piece>& pieces, const QFontMetrics& metrics, int prose_limit) {
    int width = narrowest_text;
    for (const Piece& piece : pieces) {
        for (const QString& line : piece.text.split(QLatin1Char('\n'))) {
            const int advance = metrics.horizontalAdvance(line) + 2;
            const int prose = std::max(std::min(advance, prose_limit), widest_word(line, metrics) + 2);
            width = std::max(width, piece.list_row ? advance : prose);
        }
    }
    return width;
}

// A row of a list: one line, elided where it is too long, its whole text as its tooltip and its name.
BoxText* row_text(UiLanguage language, const QString& row, const QFontMetrics& metrics, int width) {
    const QString shown = elided_row(row, metrics, width);
    auto* text = new BoxText(language, shown);
    if (shown != row) text->setToolTip(row);
    text->setAccessibleName(row);
    return text;
}

QWidget* laid_out_text(const QFontMetrics& metrics, UiLanguage language, const std::vector<Piece>& pieces, int width) {
    auto* text = new QWidget;
    auto* column = new QVBoxLayout(text);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const Piece& piece : pieces) {
        if (piece.new_paragraph) column->addSpacing(paragraph_gap);
        column->addWidget(piece.list_row ? row_text(language, piece.text, metrics, width) : new BoxText(language, piece.text));
    }
    text->setFixedWidth(width);
    text->setFixedHeight(column->hasHeightForWidth() ? column->heightForWidth(width) : column->sizeHint().height());
    return text;
}

// The toolkit's parts of a box that are laid out anew, as Qt 6.4 names them.
struct ToolkitParts {
    QGridLayout* grid = nullptr;
    QLabel* text = nullptr;
    QLabel* icon = nullptr;
    QWidget* buttons = nullptr;
};

// The parts, or nothing where one is missing, which is then said on stderr: a Qt that named them
// otherwise is one the fitting was not made for.
std::optional<ToolkitParts> toolkit_parts(QMessageBox& box) {
    ToolkitParts parts{qobject_cast<QGridLayout*>(box.layout()), box.findChild<QLabel*>(box_text_name),
                       box.findChild<QLabel*>(box_icon_name), box.findChild<QWidget*>(box_buttons_name)};
    QStringList missing;
    for (const auto& [part, name] : {std::pair<QObject*, const char*>{parts.text, box_text_name},
                                     {parts.icon, box_icon_name}, {parts.buttons, box_buttons_name}}) {
        if (part == nullptr) missing << QStringLiteral("a part named ") + QString::fromLatin1(name);
    }
    if (parts.grid == nullptr || (parts.text != nullptr && parts.grid->indexOf(parts.text) < 0)) {
        missing << QStringLiteral("its text in a grid layout");
    }
    if (missing.isEmpty()) return parts;
    qWarning("Quendrel: the toolkit's message box lacks %s; it keeps the toolkit's layout",
             qPrintable(missing.join(QStringLiteral(" and "))));
    return std::nullopt;
}

// The widest Qt 6.4 lets its box be, whatever its layout asks (it fixes the box's size so when it shows
// it): as wide as a screen up to 1024 px wide, else 480 px narrower than the screen and at most 1000.
int widest_box(const QRect& area) { return area.width() <= 1024 ? area.width() : std::min(area.width() - 480, 1000); }

// The width beside the text: the layout's margins, the icon and the gaps around it.
int width_beside_text(const QMessageBox& box, const ToolkitParts& parts) {
    const QMargins margins = parts.grid->contentsMargins();
    const int spacing = std::max(0, parts.grid->horizontalSpacing());
    const int icon_width = parts.icon->isVisibleTo(&box) ? parts.icon->sizeHint().width() + 7 : 15;
    return margins.left() + margins.right() + icon_width + 2 * spacing;
}

// The height above and below the text: the layout's margins and the row of buttons.
int height_beside_text(const ToolkitParts& parts) {
    const QMargins margins = parts.grid->contentsMargins();
    return margins.top() + margins.bottom() + std::max(0, parts.grid->verticalSpacing()) +
           parts.buttons->sizeHint().height();
}

}  // namespace

bool fit_box_to_screen(QMessageBox& box, UiLanguage language) {
    if (!relies_on_qt_names()) return false;
    const std::optional<ToolkitParts> parts = toolkit_parts(box);
    const QScreen* screen = box.screen();
    if (!parts || screen == nullptr) return false;
    QLabel* label = parts->text;
    int row = 0, column = 0, rows = 0, columns = 0;
    parts->grid->getItemPosition(parts->grid->indexOf(label), &row, &column, &rows, &columns);

    const QRect area = screen->availableGeometry();
    const int most_width =
        std::min(area.width() - 2 * screen_margin, widest_box(area)) - width_beside_text(box, *parts);
    const int most_height = area.height() - title_allowance - 2 * screen_margin - height_beside_text(*parts);
    const std::vector<Piece> pieces = pieces_of(box.text());
    const int scroll_bar = box.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &box);
    const int prose_limit = std::min(area.width() / 2, 500);
    int width = std::min(wanted_width(pieces, label->fontMetrics(), prose_limit), most_width);
    QWidget* text = laid_out_text(label->fontMetrics(), language, pieces, width);
    const bool scrolled = text->height() > most_height;
    if (scrolled) {
        // The scroll bar takes its width from the text.
        delete text;
        width -= scroll_bar;
        text = laid_out_text(label->fontMetrics(), language, pieces, width);
    }

    auto* scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("boxText"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(scrolled ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    scroller->viewport()->setAutoFillBackground(false);
    scroller->setWidget(text);
    text->setAutoFillBackground(false);
    // Only a text that scrolls is worth a stop of the Tab key (the arrows scroll it then).
    scroller->setFocusPolicy(scrolled ? Qt::TabFocus : Qt::NoFocus);
    scroller->setFixedSize(width + (scrolled ? scroll_bar : 0), std::min(text->height(), most_height));

    // The toolkit's label keeps the text (the box's text()), unseen.
    parts->grid->removeWidget(label);
    label->hide();
    parts->grid->addWidget(scroller, row, column, rows, columns);
    return true;
}

}  // namespace quendrel
