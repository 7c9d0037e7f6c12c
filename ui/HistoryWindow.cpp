/*
 * A dialog showing the history model through a sort-filter proxy in a table, with a search field
 * that filters on each entry's full source text. Indexes from the view belong to the proxy and are
 * mapped back to the model before any entry is read, for double clicks, saving and removal. An
 * event filter on the table sends Delete to removal and printable typing to the search field. The
 * window only emits signals for details, reports and removal and changes no entries itself, so its
 * owner must call setEntries or addEntries to update the table.
 */
#include "HistoryWindow.h"

#include "HistoryModel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <algorithm>

namespace selvane {
namespace {

constexpr int kHeight = 440; // px
constexpr int kSourceWidth = 220; // px
constexpr int kTimeWidth = 150;   // px
constexpr int kFigureWidth = 70;  // px, at least; more where the title needs it

// A key that types text, which belongs in the search field.
bool typesText(const QKeyEvent &key)
{
    // Printable text without Control, Alt or Meta counts as typing; Shift is allowed so capitals
    // type, while shortcuts such as Ctrl+C stay with the table.
    return !key.text().isEmpty() && key.text().at(0).isPrint() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

HistoryWindow::HistoryWindow(QWidget *parent)
    : QDialog(parent), model_(new HistoryModel(this)), rows_(new QSortFilterProxyModel(this)),
      table_(new QTableView(this)), search_(new QLineEdit(this)),
      saveReport_(new QPushButton(QStringLiteral("&Save report…"), this)),
      remove_(new QPushButton(QStringLiteral("&Remove…"), this))
{
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(QStringLiteral("History"));

    // The proxy sorts by the model's sort role and filters on its filter role, read from the
    // Source column and matched without regard to case.
    rows_->setSourceModel(model_);
    rows_->setSortRole(HistoryModel::kSortRole);
    rows_->setFilterRole(HistoryModel::kFilterRole);
    rows_->setFilterKeyColumn(HistoryModel::Source);
    rows_->setFilterCaseSensitivity(Qt::CaseInsensitive);

    search_->setObjectName(QStringLiteral("historySearch"));
    search_->setPlaceholderText(QStringLiteral("Search by name"));
    search_->setClearButtonEnabled(true);

    table_->setObjectName(QStringLiteral("historyTable"));
    table_->setModel(rows_);
    table_->setSortingEnabled(true);
    // Newest first: the Time sort key is ISO text, so descending text order is descending time.
    table_->sortByColumn(HistoryModel::Time, Qt::DescendingOrder);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    // Widths set once: fitting them to the contents would measure every row.
    // The window is as wide as its columns, so that the last is not cut.
    QHeaderView *header = table_->horizontalHeader();
    int columnsWidth = 0;
    // Source and Time get fixed widths, and each figure column gets the larger of the minimum and
    // its header's size hint; the sum sizes the window below.
    for (int column = 0; column < HistoryModel::ColumnCount; ++column) {
        const int width = column == HistoryModel::Source ? kSourceWidth
                          : column == HistoryModel::Time ? kTimeWidth
                                                         : std::max(kFigureWidth, header->sectionSizeHint(column));
        header->resizeSection(column, width);
        columnsWidth += width;
    }
    header->setStretchLastSection(true);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // With the filter installed, the window sees the table's key presses before the table does.
    table_->installEventFilter(this);

    saveReport_->setObjectName(QStringLiteral("historySaveReport"));
    // Both buttons stay disabled until a row is selected; the selection handler below keeps them
    // in step.
    saveReport_->setEnabled(false);
    remove_->setObjectName(QStringLiteral("historyRemove"));
    remove_->setEnabled(false);
    remove_->setToolTip(QStringLiteral("Removes the selected entries from the history (Delete)"));
    auto *close = new QPushButton(QStringLiteral("&Close"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(saveReport_);
    buttons->addWidget(remove_);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(search_);
    layout->addWidget(table_);
    layout->addLayout(buttons);
    const QMargins margins = layout->contentsMargins();
    // The width is the columns plus the table frame on both sides, the vertical scroll bar's width
    // and the layout margins, so the scroll bar's room is kept even while it is hidden.
    resize(columnsWidth + 2 * table_->frameWidth() + table_->verticalScrollBar()->sizeHint().width() +
               margins.left() + margins.right(),
           kHeight);

    // Each edit re-filters the proxy at once, treating the text as a fixed substring and not as a
    // pattern.
    connect(search_, &QLineEdit::textChanged, rows_, &QSortFilterProxyModel::setFilterFixedString);
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // The double-clicked index belongs to the proxy; mapping it to the source gives the
        // model's row.
        emit detailsRequested(model_->entry(rows_->mapToSource(index).row()));
    });
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const bool selected = table_->selectionModel()->hasSelection();
        saveReport_->setEnabled(selected);
        remove_->setEnabled(selected);
    });
    connect(saveReport_, &QPushButton::clicked, this,
            [this] { emit reportRequested(selectedEntries()); });
    connect(remove_, &QPushButton::clicked, this, &HistoryWindow::removeSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void HistoryWindow::setEntries(std::vector<HistoryEntry> entries)
{
    model_->setEntries(std::move(entries));
}

void HistoryWindow::addEntries(const std::vector<HistoryEntry> &entries)
{
    model_->addEntries(entries);
}

void HistoryWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The search field takes focus each time the window shows, so typing searches at once.
    search_->setFocus();
}

// Typing in the table searches, as it would in the search field; Delete
// removes the selected entries.
bool HistoryWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Anything but a key press on the table goes to the default handling.
    if (watched != table_ || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto &key = static_cast<const QKeyEvent &>(*event);
    // Delete with nothing selected falls through to the table's own handling.
    if (key.key() == Qt::Key_Delete && table_->selectionModel()->hasSelection()) {
        removeSelected();
        return true;
    }
    if (!typesText(key))
        return QDialog::eventFilter(watched, event);
    search_->setFocus();
    // The same key event is delivered to the search field, so the first typed character is not
    // lost when the focus moves.
    QApplication::sendEvent(search_, event);
    return true;
}

void HistoryWindow::removeSelected()
{
    const std::vector<HistoryEntry> entries = selectedEntries();
    if (entries.empty())
        return;
    // More than one entry puts the count in the question, e.g. "Remove the 3 selected entries from
    // the history?".
    QMessageBox question(QMessageBox::Question, windowTitle(),
                         entries.size() == 1
                             ? QStringLiteral("Remove the selected entry from the history?")
                             : QStringLiteral("Remove the %1 selected entries from the history?")
                                   .arg(entries.size()),
                         QMessageBox::Yes | QMessageBox::No, this);
    // No is the default button, so pressing Enter removes nothing.
    question.setDefaultButton(QMessageBox::No);
    // Only Yes emits; whoever handles removeRequested must remove the entries and update the
    // table.
    if (question.exec() == QMessageBox::Yes)
        emit removeRequested(entries);
}

// In the order the table shows them.
std::vector<HistoryEntry> HistoryWindow::selectedEntries() const
{
    // selectedRows gives proxy indexes in selection order; sorting by proxy row puts them in the
    // order the table shows.
    QModelIndexList rows = table_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    std::vector<HistoryEntry> entries;
    for (const QModelIndex &row : rows)
        entries.push_back(model_->entry(rows_->mapToSource(row).row()));
    return entries;
}

} // namespace selvane
