#pragma once
// The one-line help text of the control under the pointer; the status bar shows it while it is set.

#include <QObject>
#include <QString>

namespace quendrel {

class HoverHint : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE set_text NOTIFY textChanged)

public:
    using QObject::QObject;

    QString text() const { return text_; }
    void set_text(const QString& text) {
        if (text == text_) return;
        text_ = text;
        emit textChanged();
    }

signals:
    void textChanged();

private:
    QString text_;
};

}  // namespace quendrel
