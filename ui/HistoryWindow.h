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
// table that sorts by any column and searches by name (typing in the table
// types into the search). A double click asks for an entry's details; Save
// report writes the selected rows; Remove (or Delete) asks, then asks for
// the selected entries to be removed from the history.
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
    void removeRequested(const std::vector<HistoryEntry> &entries);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::vector<HistoryEntry> selectedEntries() const;
    void removeSelected();

    HistoryModel *model_;
    QSortFilterProxyModel *rows_;
    QTableView *table_;
    QLineEdit *search_;
    QPushButton *saveReport_;
    QPushButton *remove_;
};

} // namespace selvane
