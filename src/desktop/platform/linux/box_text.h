#pragma once
// A paragraph of a message box, shown whole and kept as written: it wraps between words, a word too
// wide for a line (a path, mostly) breaks after the "/" of its folders and nowhere else unless a part
// of it is wider still, and yet what is selected, copied and read by assistive technology is the text
// itself, with no character added to break it.

#include <QClipboard>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <QWidget>
#include <memory>
#include <vector>

#include "base/ui_language.h"

class QFontMetricsF;

namespace quendrel {

// Where the lines of `text` begin when it is shown `width` pixels wide: after a line break ("\n"),
// between words, in a word wider than a line after each "/" that follows a name, and in a part of a
// word still wider than a line between any two characters. A line is never empty; the first begins
// at 0.
QList<int> line_starts(const QString& text, const QFontMetricsF& metrics, qreal width);

class BoxText final : public QWidget {
    Q_OBJECT

public:
    // Menu texts in `language`.
    BoxText(UiLanguage language, const QString& text);

    const QString& text() const { return text_; }
    QString selected_text() const;
    void clear_selection();
    // What each line shows at the current width.
    QStringList shown_lines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // A line as shown: where it begins in the text, and its own layout, one line at its place.
    struct Line {
        int start;
        int end;
        std::unique_ptr<QTextLayout> layout;
    };

    // Lays the text out `width` pixels wide, unless it already is.
    void lay_out(int width) const;
    int position_at(QPointF point) const;
    void select(int anchor, int cursor);
    void copy_selection(QClipboard::Mode mode) const;

    UiLanguage language_;
    QString text_;
    mutable std::vector<Line> lines_;
    mutable int laid_out_width_ = -1;
    int anchor_ = 0;
    int cursor_ = 0;
    bool selecting_ = false;
};

}  // namespace quendrel
