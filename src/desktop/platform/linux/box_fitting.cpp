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
#include <vector>

namespace quendrel {
namespace {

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

bool is_separator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('-') || c == QLatin1Char('_') ||
           c == QLatin1Char('.');
}

// A word wider than `width` gets places to break: after each separator, or after each character of a
// part that is still too wide. A label wraps only between words and would cut such a word off.
QString breakable(const QString& word, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(word) <= width) return word;
    const QChar zero_width_space(0x200B);
    QString result;
    QString part;
    const auto flush = [&] {
        if (metrics.horizontalAdvance(part) <= width) {
            result += part;
        } else {
            for (const QChar c : part) {
                result += c;
                if (!c.isHighSurrogate()) result += zero_width_space;  // never inside a character
            }
        }
        part.clear();
    };
    for (const QChar c : word) {
        part += c;
        if (is_separator(c)) {
            flush();
            result += zero_width_space;
        }
    }
    flush();
    return result;
}

QString with_breakable_words(const QString& prose, const QFontMetrics& metrics, int width) {
    QStringList lines = prose.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        QStringList words = line.split(QLatin1Char(' '));
        for (QString& word : words) word = breakable(word, metrics, width);
        line = words.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n'));
}

QLabel* text_label(QMessageBox& box, const QString& text) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);  // names and paths are the user's: never markup
    label->setText(text);
    label->setTextInteractionFlags(
        Qt::TextInteractionFlags(box.style()->styleHint(QStyle::SH_MessageBox_TextInteractionFlags, nullptr, &box)));
    return label;
}

QWidget* laid_out_text(QMessageBox& box, const std::vector<Piece>& pieces, int width) {
    auto* text = new QWidget;
    auto* column = new QVBoxLayout(text);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const Piece& piece : pieces) {
        if (piece.new_paragraph) column->addSpacing(paragraph_gap);
        QLabel* label = text_label(box, piece.text);
        if (piece.list_row) {
            const QString shown = elided_row(piece.text, label->fontMetrics(), width);
            label->setText(shown);
            if (shown != piece.text) label->setToolTip(piece.text);
            label->setAccessibleName(piece.text);
        } else {
            label->setWordWrap(true);
            const QString shown = with_breakable_words(piece.text, label->fontMetrics(), width);
            label->setText(shown);
            if (shown != piece.text) label->setAccessibleName(piece.text);
        }
        column->addWidget(label);
    }
    text->setFixedWidth(width);
    text->setFixedHeight(column->hasHeightForWidth() ? column->heightForWidth(width) : column->sizeHint().height());
    return text;
}

// The width beside the text: the layout's margins, the icon and the gaps around it.
int width_beside_text(const QMessageBox& box, const QGridLayout& grid) {
    const QMargins margins = grid.contentsMargins();
    const int spacing = std::max(0, grid.horizontalSpacing());
    const auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
    const int icon_width = icon != nullptr && icon->isVisibleTo(&box) ? icon->sizeHint().width() + 7 : 15;
    return margins.left() + margins.right() + icon_width + 2 * spacing;
}

// The height above and below the text: the layout's margins and the row of buttons.
int height_beside_text(const QMessageBox& box, const QGridLayout& grid) {
    const QMargins margins = grid.contentsMargins();
    const auto* buttons = box.findChild<QWidget*>(QStringLiteral("qt_msgbox_buttonbox"));
    return margins.top() + margins.bottom() + std::max(0, grid.verticalSpacing()) +
           (buttons != nullptr ? buttons->sizeHint().height() : 0);
}

}  // namespace

void fit_box_to_screen(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QScreen* screen = box.screen();
    if (grid == nullptr || label == nullptr || screen == nullptr) return;
    const int at = grid->indexOf(label);
    if (at < 0) return;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(at, &row, &column, &rows, &columns);

    const QRect area = screen->availableGeometry();
    const int most_width = area.width() - 2 * screen_margin - width_beside_text(box, *grid);
    const int most_height = area.height() - title_allowance - 2 * screen_margin - height_beside_text(box, *grid);
    const std::vector<Piece> pieces = pieces_of(box.text());
    const int scroll_bar = box.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &box);
    const int prose_limit = std::min(area.width() / 2, 500);
    int width = std::min(wanted_width(pieces, label->fontMetrics(), prose_limit), most_width);
    QWidget* text = laid_out_text(box, pieces, width);
    const bool scrolled = text->height() > most_height;
    if (scrolled) {
        // The scroll bar takes its width from the text.
        delete text;
        width -= scroll_bar;
        text = laid_out_text(box, pieces, width);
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

    // The toolkit's label keeps the text (the box's text() and what it copies), unseen.
    grid->removeWidget(label);
    label->hide();
    grid->addWidget(scroller, row, column, rows, columns);
}

}  // namespace quendrel
