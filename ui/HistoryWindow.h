#pragma once

#include "HistoryEntry.h"

#include <QDialog>

#include <vector>

class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace selvane {

class HistoryModel;

// Help > History: every measurement and file checked, newest first, in a
// table that sorts by any column and searches by name. A double click asks
// for an entry's details; Save report writes the selected rows.
class HistoryWindow : public QDialog {
    Q_OBJECT
public:
    explicit HistoryWindow(QWidget *parent);

    void setEntries(std::vector<HistoryEntry> entries);
    void addEntries(const std::vector<HistoryEntry> &entries);

    QTableView *table() const { return table_; }
    QLineEdit *search() const { return search_; }

signals:
    void detailsRequested(const HistoryEntry &entry);
    void reportRequested(const std::vector<HistoryEntry> &entries);

private:
    std::vector<HistoryEntry> selectedEntries() const;

    HistoryModel *model_;
    QSortFilterProxyModel *rows_;
    QTableView *table_;
    QLineEdit *search_;
    QPushButton *saveReport_;
};

} // namespace selvane
