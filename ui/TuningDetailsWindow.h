#pragma once

#include "TuningDetailsEntries.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace selvane {

class TuningPictureView;

// The tuning details: the picture of a measurement's or a file's tuning
// with its numbers, and for a check of several files their count and a
// table of them (file, verdict, A4 ± cents, confidence; sorted by any
// column, the whole path in each row's tooltip), where choosing one shows
// its picture. In the main
// window's dark-and-yellow look; modeless, owned by the main window; Esc or
// the close button closes and destroys it. Its picture can be saved as PNG
// or SVG.
class TuningDetailsWindow : public QDialog {
    Q_OBJECT
public:
    explicit TuningDetailsWindow(QWidget *owner);

    // Shows these entries, the table only for more than one, with the
    // entry `selected` chosen; none keeps the choice before. Entries are
    // counted in the order given, whatever the table's sorting.
    void setEntries(std::vector<DetailsEntry> entries, std::optional<int> selected);

    // Asked once a second while the window is open: new entries to show
    // (a running measurement's), or none when nothing moves.
    void follow(std::function<std::optional<std::vector<DetailsEntry>>()> source);

    // Writes the picture shown as SVG when the name ends in ".svg", else as
    // PNG; false, with the reason, when it could not.
    bool saveTo(const QString &fileName, QString *error) const;

    int entryCount() const { return static_cast<int>(entries_.size()); }
    int currentEntry() const; // -1 when none
    const TuningPictureView *pictureView() const { return view_; }

protected:
    bool event(QEvent *event) override;

private:
    void buildControls();
    void fillTable();
    void selectEntry(int entry);
    void showEntry(int entry);
    void saveCommand();
    void followTick();

    std::vector<DetailsEntry> entries_;
    QLabel *labelCount_ = nullptr;
    QStandardItemModel *files_ = nullptr;
    QSortFilterProxyModel *sortedFiles_ = nullptr;
    QTableView *tableFiles_ = nullptr;
    TuningPictureView *view_ = nullptr;
    QPushButton *cmdSave_ = nullptr;
    QPushButton *cmdClose_ = nullptr;
    QTimer followTimer_;
    std::function<std::optional<std::vector<DetailsEntry>>()> source_;
};

} // namespace selvane
