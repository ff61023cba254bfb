#pragma once

#include <QSortFilterProxyModel>
#include <vector>

namespace quorvane {

// Sorts the output list by one column, as a reader expects of a table of
// names and scores: cells that read as numbers ("0.636201", "1e-3", "inf")
// compare as numbers and come first, other text compares as text after them,
// and cells that stand for no number ("NA", "nan", "-nan", empty) come last
// whichever way the column is sorted. Rows that compare equal keep the
// order of the file. Sorting by column -1 restores the file's order.
class ScoreSortProxy final : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit ScoreSortProxy(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* model) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    [[nodiscard]] bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    enum class Kind { Number, Text, NotANumber };
    struct Key {
        Kind kind = Kind::NotANumber;
        double number = 0.0;
    };
    [[nodiscard]] Key keyOf(const QModelIndex& index) const;

    // The keys of the column last sorted, by source row: each cell is read
    // once per sort, not once per comparison.
    int keyedColumn_ = -1;
    std::vector<Key> keys_;
};

}  // namespace quorvane
