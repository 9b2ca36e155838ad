#pragma once
// A list model over rows of named fields. Replacing its rows changes only what differs, so the
// views keep the delegates (hover, scroll position) of every row that stayed the same.

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quendrel {

class RowListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using Row = QVariantList;  // one value per field, in field order

    explicit RowListModel(QList<QByteArray> fields, QObject* parent = nullptr);

    int count() const { return static_cast<int>(rows_.size()); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void set_rows(QList<Row> rows);

signals:
    void countChanged();

private:
    QList<QByteArray> fields_;
    QList<Row> rows_;
};

}  // namespace quendrel
