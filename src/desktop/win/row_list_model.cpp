/*
 * Implements the diffing list model: a row is a QVariantList whose positions follow the field
 * names, and field i is role Qt::UserRole + i. set_rows is the only way rows change. It emits
 * dataChanged, insert or remove signals and countChanged, so each view updates only the affected
 * delegates.
 */
#include "win/row_list_model.h"

#include <algorithm>

namespace quendrel {

RowListModel::RowListModel(QList<QByteArray> fields, QObject* parent)
    : QAbstractListModel(parent), fields_(std::move(fields)) {}

// A flat list: any valid parent has no children.
int RowListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant RowListModel::data(const QModelIndex& index, int role) const {
    // Role Qt::UserRole + 2 reads the third value of the row; roles outside the fields and rows
    // past the end give an invalid QVariant.
    const int field = role - Qt::UserRole;
    if (!index.isValid() || index.row() >= count() || field < 0 || field >= fields_.size()) {
        return {};
    }
    return rows_[index.row()][field];
}

QHash<int, QByteArray> RowListModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int i = 0; i < fields_.size(); ++i) names.insert(Qt::UserRole + i, fields_[i]);
    return names;
}

// Keeps the common head and tail, updates the rows in between in place and inserts or removes
// only the difference in length, so rows equal to their old selves are never touched.
void RowListModel::set_rows(QList<Row> rows) {
    const qsizetype old_count = rows_.size();
    const qsizetype new_count = rows.size();
    qsizetype head = 0;
    while (head < old_count && head < new_count && rows_[head] == rows[head]) ++head;
    qsizetype tail = 0;
    // The tail may not reach into the head on either side. Example: old A B C D and new A X D give
    // head 1, tail 1, an old middle of 2 (B C) and a new middle of 1 (X).
    while (tail < old_count - head && tail < new_count - head &&
           rows_[old_count - 1 - tail] == rows[new_count - 1 - tail]) {
        ++tail;
    }
    const qsizetype old_middle = old_count - head - tail;
    const qsizetype new_middle = new_count - head - tail;
    const qsizetype shared = std::min(old_middle, new_middle);

    // In the example, B becomes X with one dataChanged, and then the surplus C is removed.
    for (qsizetype i = head; i < head + shared; ++i) {
        if (rows_[i] == rows[i]) continue;
        rows_[i] = rows[i];
        const QModelIndex changed = index(static_cast<int>(i));
        emit dataChanged(changed, changed);
    }
    const int first = static_cast<int>(head + shared);
    if (new_middle > old_middle) {
        beginInsertRows({}, first, static_cast<int>(head + new_middle - 1));
        // Empty placeholders are inserted and then filled inside the begin/end bracket, so views
        // read complete rows after endInsertRows.
        rows_.insert(first, new_middle - old_middle, Row{});
        for (qsizetype i = first; i < head + new_middle; ++i) rows_[i] = rows[i];
        endInsertRows();
    } else if (old_middle > new_middle) {
        beginRemoveRows({}, first, static_cast<int>(head + old_middle - 1));
        rows_.remove(first, old_middle - new_middle);
        endRemoveRows();
    }
    // Only a change in length changes count; in-place updates keep it quiet.
    if (old_count != new_count) emit countChanged();
}

}  // namespace quendrel
