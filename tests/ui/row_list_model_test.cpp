/*
 * Tests that RowListModel::set_rows updates its rows with per-row notices and never resets the
 * model. Each parameter case gives the names before and after a refresh, with the number of rows
 * that dataChanged, rowsInserted and rowsRemoved should cover. Lambdas add up the inclusive row
 * ranges of each signal. names_in reads the final rows back for comparison. A second test checks
 * that countChanged fires only when the number of rows changes.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <string>
#include <vector>

#include "win/row_list_model.h"

namespace quendrel {
namespace {

// Builds one Row per string, in the given order, holding only the name.
QList<RowListModel::Row> rows_of(const std::vector<std::string>& names) {
    QList<RowListModel::Row> rows;
    for (const std::string& name : names) rows.append(RowListModel::Row{QString::fromStdString(name)});
    return rows;
}

// Reads each row back through Qt::UserRole; the tests compare the result with the strings passed
// to rows_of.
std::vector<std::string> names_in(const RowListModel& model) {
    std::vector<std::string> names;
    for (int i = 0; i < model.rowCount(); ++i) {
        names.push_back(model.data(model.index(i), Qt::UserRole).toString().toStdString());
    }
    return names;
}

struct Refresh {
    std::vector<std::string> before, after;
    int changed, inserted, removed;  // rows each kind of notice covers
};

// Lets gtest print a case in failure output as, for example, "abc to axc" instead of raw bytes.
void PrintTo(const Refresh& r, std::ostream* os) {
    for (const std::string& name : r.before) *os << name;
    *os << " to ";
    for (const std::string& name : r.after) *os << name;
}

class RowListModelRefresh : public testing::TestWithParam<Refresh> {};

// Rows equal to their old selves get no notice at all, so their delegates stay as they are.
TEST_P(RowListModelRefresh, NotifiesOnlyTheRowsThatDiffer) {
    const Refresh& refresh = GetParam();
    RowListModel model({"name"});
    // The first fill happens before the signals are connected, so only the second set_rows is
    // counted.
    model.set_rows(rows_of(refresh.before));

    int changed = 0, inserted = 0, removed = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) { changed += to.row() - from.row() + 1; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex&, int first, int last) { removed += last - first + 1; });
    // A reset fails the test even if the counted notices match.
    QObject::connect(&model, &QAbstractItemModel::modelReset, [] { ADD_FAILURE() << "model was reset"; });
    model.set_rows(rows_of(refresh.after));

    EXPECT_EQ(names_in(model), refresh.after);
    EXPECT_EQ(changed, refresh.changed);
    EXPECT_EQ(inserted, refresh.inserted);
    EXPECT_EQ(removed, refresh.removed);
    EXPECT_EQ(model.count(), static_cast<int>(refresh.after.size()));
}

// Changed, inserted and removed are the expected row counts in that order. For example, {a,b,c} to
// {x,y} expects two changed rows and one removed. The last case, {a,a} to {a,a,a}, expects a
// single insertion when names repeat.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowListModelRefresh,
    testing::Values(Refresh{{"a", "b", "c"}, {"a", "b", "c"}, 0, 0, 0},
                    Refresh{{"a", "b", "c"}, {"a", "x", "c"}, 1, 0, 0},
                    Refresh{{"a", "b", "c"}, {"a", "b", "x", "c"}, 0, 1, 0},
                    Refresh{{"a", "b", "c"}, {"a", "c"}, 0, 0, 1},
                    Refresh{{"a", "b", "c"}, {"x", "y"}, 2, 0, 1},
                    Refresh{{}, {"a", "b"}, 0, 2, 0},
                    Refresh{{"a", "b"}, {}, 0, 0, 2},
                    Refresh{{"a", "a"}, {"a", "a", "a"}, 0, 1, 0}));

TEST(RowListModel, ReportsItsCountWhenTheNumberOfRowsChanges) {
    RowListModel model({"name"});
    QSignalSpy counts(&model, &RowListModel::countChanged);
    model.set_rows(rows_of({"a", "b"}));
    model.set_rows(rows_of({"a", "c"}));
    model.set_rows(rows_of({"a"}));
    // Going from 0 to 2 rows and from 2 to 1 changes the count, but 2 to 2 does not, so two
    // signals are expected.
    EXPECT_EQ(counts.count(), 2);
    EXPECT_EQ(model.count(), 1);
}

}  // namespace
}  // namespace quendrel
