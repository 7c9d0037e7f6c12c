#pragma once

#include "HistoryEntry.h"

#include <QAbstractTableModel>

#include <vector>

namespace selvane {

// The history as a table: time, source, verdict, A4, cents, uncertainty,
// confidence and seconds, one row per entry. The sort role gives numbers
// and times that sort as such; the filter role the whole source (a file's
// full path), which the search matches.
class HistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, Source, Verdict, A4, Cents, Uncertainty, Confidence, Seconds, ColumnCount };
    static constexpr int kSortRole = Qt::UserRole;
    static constexpr int kFilterRole = Qt::UserRole + 1;

    explicit HistoryModel(QObject *parent = nullptr);

    void setEntries(std::vector<HistoryEntry> entries);
    void addEntries(const std::vector<HistoryEntry> &entries);
    const HistoryEntry &entry(int row) const { return entries_[static_cast<size_t>(row)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVariant display(const HistoryEntry &entry, int column) const;
    QVariant sortKey(const HistoryEntry &entry, int column) const;

    std::vector<HistoryEntry> entries_;
};

} // namespace selvane
