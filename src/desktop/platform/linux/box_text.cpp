#include "platform/linux/box_text.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QtMath>
#include <algorithm>

namespace quendrel {
namespace {

bool is_blank(QChar c) { return c == QLatin1Char(' '); }

// The width a piece of a line takes; blanks at its end hang past the edge.
qreal advance(const QString& text, qsizetype from, qsizetype to, const QFontMetricsF& metrics) {
    while (to > from && is_blank(text[to - 1])) --to;
    return metrics.horizontalAdvance(text.mid(from, to - from));
}

// Inside the word [from, to): after each "/" that follows a name and comes before one.
QList<int> after_separators(const QString& text, qsizetype from, qsizetype to) {
    QList<int> positions;
    for (qsizetype at = from + 1; at + 1 < to; ++at) {
        const QChar slash = QLatin1Char('/');
        if (text[at] == slash && text[at - 1] != slash && text[at + 1] != slash) positions.append(int(at + 1));
    }
    return positions;
}

// Inside [from, to): between any two characters, never inside one.
QList<int> between_characters(const QString& text, qsizetype from, qsizetype to) {
    QList<int> positions;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text.mid(from, to - from));
    for (qsizetype at = characters.toNextBoundary(); at > 0 && from + at < to; at = characters.toNextBoundary()) {
        positions.append(int(from + at));
    }
    return positions;
}

// Where a line may begin inside the word [from, to) when it is wider than `width`.
QList<int> breaks_in_word(const QString& text, qsizetype from, qsizetype to, const QFontMetricsF& metrics, qreal width) {
    if (advance(text, from, to, metrics) <= width) return {};
    QList<int> breaks;
    qsizetype part = from;
    QList<int> separators = after_separators(text, from, to);
    separators.append(int(to));
    for (const int end : separators) {
        if (advance(text, part, end, metrics) > width) breaks += between_characters(text, part, end);
        if (end < to) breaks.append(end);
        part = end;
    }
    return breaks;
}

// Where a line may begin inside the line of text [from, to), in order.
QList<int> breaks_in_line(const QString& text, qsizetype from, qsizetype to, const QFontMetricsF& metrics, qreal width) {
    QList<int> breaks;
    qsizetype at = from;
    while (at < to) {
        const qsizetype word = at;
        while (at < to && !is_blank(text[at])) ++at;
        breaks += breaks_in_word(text, word, at, metrics, width);
        while (at < to && is_blank(text[at])) ++at;
        if (at < to) breaks.append(int(at));
    }
    return breaks;
}

// The line that begins at `line` ends at the furthest break it reaches, or at the nearest where even
// that piece is wider than a line; nothing when the rest fits.
int next_start(const QString& text, int line, qsizetype end, const QList<int>& breaks, const QFontMetricsF& metrics,
               qreal width) {
    if (advance(text, line, end, metrics) <= width) return -1;
    int chosen = -1;
    for (const int at : breaks) {
        if (at <= line) continue;
        if (advance(text, line, at, metrics) > width) return chosen < 0 ? at : chosen;
        chosen = at;
    }
    return chosen;
}

}  // namespace

QList<int> line_starts(const QString& text, const QFontMetricsF& metrics, qreal width) {
    QList<int> starts{0};
    qsizetype from = 0;
    for (;;) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        const bool last = end < 0;
        if (last) end = text.size();
        const QList<int> breaks = breaks_in_line(text, from, end, metrics, width);
        for (int line = int(from); (line = next_start(text, line, end, breaks, metrics, width)) >= 0;) starts.append(line);
        if (last) return starts;
        from = end + 1;
        starts.append(int(from));
    }
}

BoxText::BoxText(UiLanguage language, const QString& text) : language_(language), text_(text) {
    setAccessibleName(text_);
    setCursor(Qt::IBeamCursor);
    // The buttons of a box take the focus; what is selected here is copied by the box (or the menu).
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QString BoxText::selected_text() const {
    const int from = std::min(anchor_, cursor_);
    return text_.mid(from, std::max(anchor_, cursor_) - from);
}

void BoxText::clear_selection() { select(0, 0); }

QStringList BoxText::shown_lines() const {
    lay_out(width());
    QStringList lines;
    for (const Line& line : lines_) lines.append(text_.mid(line.start, line.end - line.start));
    return lines;
}

// Each line is a layout of its own: the toolkit's layout of several lines would break them where its
// own rules say, not where these do.
void BoxText::lay_out(int width) const {
    if (width == laid_out_width_) return;
    laid_out_width_ = width;
    lines_.clear();
    const QList<int> starts = line_starts(text_, QFontMetricsF(font()), width);
    QTextOption one_line;
    one_line.setWrapMode(QTextOption::NoWrap);
    qreal y = 0;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const int end = i + 1 < starts.size() ? starts[i + 1] : int(text_.size());
        // A line break of the text ends its line, shown as nothing; the positions stay the text's.
        auto layout = std::make_unique<QTextLayout>(text_.mid(starts[i], end - starts[i]).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                                    font());
        layout->setTextOption(one_line);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setLineWidth(width);
        layout->endLayout();
        layout->setPosition(QPointF(0, y));
        y += line.height();
        lines_.push_back({starts[i], end, std::move(layout)});
    }
}

int BoxText::heightForWidth(int width) const {
    lay_out(width);
    return lines_.empty() ? 0 : qCeil(lines_.back().layout->boundingRect().bottom() + lines_.back().layout->position().y());
}

QSize BoxText::sizeHint() const {
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (const QString& line : text_.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
    const int width = qCeil(widest);
    return {width, heightForWidth(width)};
}

QSize BoxText::minimumSizeHint() const { return {fontMetrics().averageCharWidth(), fontMetrics().height()}; }

void BoxText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        laid_out_width_ = -1;
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void BoxText::paintEvent(QPaintEvent*) {
    lay_out(width());
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const int from = std::min(anchor_, cursor_);
    const int to = std::max(anchor_, cursor_);
    for (const Line& line : lines_) {
        QList<QTextLayout::FormatRange> selections;
        if (from < line.end && to > line.start) {
            QTextLayout::FormatRange selection;
            selection.start = std::max(from, line.start) - line.start;
            selection.length = std::min(to, line.end) - line.start - selection.start;
            selection.format.setBackground(palette().brush(QPalette::Highlight));
            selection.format.setForeground(palette().brush(QPalette::HighlightedText));
            selections.append(selection);
        }
        line.layout->draw(&painter, QPointF(0, 0), selections);
    }
}

int BoxText::position_at(QPointF point) const {
    lay_out(width());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const QTextLayout& layout = *lines_[i].layout;
        if (point.y() < layout.position().y() + layout.boundingRect().bottom() || i + 1 == lines_.size()) {
            return std::min(lines_[i].start + layout.lineAt(0).xToCursor(point.x()), lines_[i].end);
        }
    }
    return 0;
}

void BoxText::select(int anchor, int cursor) {
    anchor_ = anchor;
    cursor_ = cursor;
    update();
}

void BoxText::copy_selection(QClipboard::Mode mode) const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (selected_text().isEmpty() || (mode == QClipboard::Selection && !clipboard->supportsSelection())) return;
    clipboard->setText(selected_text(), mode);
}

void BoxText::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // One selection in a box at a time: the one the copy key copies.
    for (BoxText* other : window()->findChildren<BoxText*>()) {
        if (other != this) other->clear_selection();
    }
    const int at = position_at(event->position());
    select(at, at);
    selecting_ = true;
}

void BoxText::mouseMoveEvent(QMouseEvent* event) {
    if (selecting_) select(anchor_, position_at(event->position()));
}

void BoxText::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !selecting_) return QWidget::mouseReleaseEvent(event);
    selecting_ = false;
    copy_selection(QClipboard::Selection);
}

// A double click takes the word under the pointer, as the toolkit's labels do.
void BoxText::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    const int at = position_at(event->position());
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text_);
    words.setPosition(at);
    const qsizetype from = words.isAtBoundary() ? at : words.toPreviousBoundary();
    words.setPosition(at);
    const qsizetype to = words.toNextBoundary();
    select(int(std::max<qsizetype>(from, 0)), int(to < 0 ? text_.size() : to));
    selecting_ = false;
    copy_selection(QClipboard::Selection);
}

void BoxText::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copy = menu->addAction(QString::fromStdString(bilingual(language_, "&Kopieren", "&Copy")),
                                    [this] { copy_selection(QClipboard::Clipboard); });
    copy->setEnabled(anchor_ != cursor_);
    menu->addAction(QString::fromStdString(bilingual(language_, "Alles auswählen", "Select All")), [this] {
        select(0, int(text_.size()));
        copy_selection(QClipboard::Selection);
    });
    menu->popup(event->globalPos());
}

}  // namespace quendrel
