#include "HistoryWindow.h"

#include "HistoryModel.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <algorithm>

namespace selvane {
namespace {

constexpr int kWidth = 820;  // px
constexpr int kHeight = 440; // px
constexpr int kSourceWidth = 220; // px
constexpr int kTimeWidth = 150;   // px
constexpr int kFigureWidth = 70;  // px

} // namespace

HistoryWindow::HistoryWindow(QWidget *parent)
    : QDialog(parent), model_(new HistoryModel(this)), rows_(new QSortFilterProxyModel(this)),
      table_(new QTableView(this)), search_(new QLineEdit(this)),
      saveReport_(new QPushButton(QStringLiteral("&Save report…"), this))
{
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(QStringLiteral("History"));
    resize(kWidth, kHeight);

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
    table_->sortByColumn(HistoryModel::Time, Qt::DescendingOrder);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    // Widths set once: fitting them to the contents would measure every row.
    QHeaderView *header = table_->horizontalHeader();
    for (int column = 0; column < HistoryModel::ColumnCount; ++column)
        header->resizeSection(column, column == HistoryModel::Source ? kSourceWidth
                                      : column == HistoryModel::Time ? kTimeWidth
                                                                     : kFigureWidth);
    header->setStretchLastSection(true);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    saveReport_->setObjectName(QStringLiteral("historySaveReport"));
    saveReport_->setEnabled(false);
    auto *close = new QPushButton(QStringLiteral("&Close"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(saveReport_);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(search_);
    layout->addWidget(table_);
    layout->addLayout(buttons);

    connect(search_, &QLineEdit::textChanged, rows_, &QSortFilterProxyModel::setFilterFixedString);
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        emit detailsRequested(model_->entry(rows_->mapToSource(index).row()));
    });
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { saveReport_->setEnabled(table_->selectionModel()->hasSelection()); });
    connect(saveReport_, &QPushButton::clicked, this,
            [this] { emit reportRequested(selectedEntries()); });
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

// In the order the table shows them.
std::vector<HistoryEntry> HistoryWindow::selectedEntries() const
{
    QModelIndexList rows = table_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    std::vector<HistoryEntry> entries;
    for (const QModelIndex &row : rows)
        entries.push_back(model_->entry(rows_->mapToSource(row).row()));
    return entries;
}

} // namespace selvane
