/*
 * Shows one entry's tuning picture at a time, beside a sortable table of the entries when there
 * are several. setEntries replaces the entries and refills the source model with one row per entry
 * in the given order. The proxy model sorts only the view, so an entry number is a source row, and
 * currentEntry and selectEntry map between view and source. A change of current row calls
 * showEntry, which hands the entry's picture or line to the picture view. follow installs a source
 * that a one-second timer polls, and any entries it returns replace the shown ones, keeping the
 * choice.
 */
#include "TuningDetailsWindow.h"

#include "AppTexts.h"
#include "Fonts.h"
#include "PictureFile.h"
#include "TuningPictureView.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace selvane {
namespace {

constexpr int kFollowMs = 1000;
constexpr int kTableWidth = 480; // px: room for a file name beside the figures
// Each cell keeps a typed sort key under this role, so numbers sort as numbers: by text "83 %"
// would come before "9 %".
constexpr int kSortRole = Qt::UserRole;
enum Column { File, Verdict, Tuning, Confidence, Columns };
const QColor kBack(40, 40, 40);
const QColor kFieldBack(64, 64, 64);   // the device list's colours
const QColor kFieldText(255, 255, 128);

// The main window's device list look, for the whole window.
QPalette darkAndYellow(QPalette colours)
{
    for (auto role : {QPalette::Window, QPalette::AlternateBase})
        colours.setColor(role, kBack);
    for (auto role : {QPalette::Base, QPalette::Button})
        colours.setColor(role, kFieldBack);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        colours.setColor(role, kFieldText);
    // Selection swaps the field colours: yellow background, dark grey text.
    colours.setColor(QPalette::Highlight, kFieldText);
    colours.setColor(QPalette::HighlightedText, kFieldBack);
    return colours;
}

} // namespace

TuningDetailsWindow::TuningDetailsWindow(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmTuningDetails"));
    // Closing by Esc or the Close button destroys the window, so a pointer to it dangles after
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Tuning details"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setPalette(darkAndYellow(palette()));
    setAutoFillBackground(true);
    setFont(constantiaFont(9.75, QFont::Bold));
    buildControls();
    // setEntries blocks this signal while refilling and shows the chosen entry itself.
    connect(tableFiles_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showEntry(currentEntry()); });
    connect(cmdSave_, &QPushButton::clicked, this, &TuningDetailsWindow::saveCommand);
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::close);
    connect(&followTimer_, &QTimer::timeout, this, &TuningDetailsWindow::followTick);
}

// Esc is the main window's shortcut too (it stops a measurement); here it
// closes this window, so the key is claimed before shortcuts are looked up.
bool TuningDetailsWindow::event(QEvent *event)
{
    // Accepting the override lets Esc reach this dialog as an ordinary key press instead of firing
    // the main window's shortcut.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel)) {
        event->accept();
        return true;
    }
    return QDialog::event(event);
}

void TuningDetailsWindow::buildControls()
{
    labelCount_ = new QLabel(this);
    labelCount_->setObjectName(QStringLiteral("labelCount"));
    labelCount_->hide();
    files_ = new QStandardItemModel(0, Columns, this);
    files_->setHorizontalHeaderLabels({QStringLiteral("File"), QStringLiteral("Verdict"),
                                       QStringLiteral("A4 ± cents"), QStringLiteral("Confidence")});
    sortedFiles_ = new QSortFilterProxyModel(this);
    sortedFiles_->setSourceModel(files_);
    sortedFiles_->setSortRole(kSortRole);
    sortedFiles_->setSortCaseSensitivity(Qt::CaseInsensitive);
    tableFiles_ = new QTableView(this);
    tableFiles_->setObjectName(QStringLiteral("tableFiles"));
    tableFiles_->setModel(sortedFiles_);
    tableFiles_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableFiles_->setSelectionMode(QAbstractItemView::SingleSelection);
    tableFiles_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableFiles_->setWordWrap(false);
    tableFiles_->setTextElideMode(Qt::ElideMiddle);
    tableFiles_->verticalHeader()->hide();
    QHeaderView *header = tableFiles_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(File, QHeaderView::Stretch);
    // Section -1 marks no column sorted, so enabling sorting on the next line keeps rows in source
    // order until a header is clicked.
    header->setSortIndicator(-1, Qt::AscendingOrder); // in the order checked until a click
    tableFiles_->setSortingEnabled(true);
    tableFiles_->setFixedWidth(kTableWidth);
    tableFiles_->hide();
    view_ = new TuningPictureView(this);
    // Needs view_ to exist already; the table takes the picture view's fixed height so the two
    // stand level.
    tableFiles_->setFixedHeight(view_->height());
    cmdSave_ = new QPushButton(QStringLiteral("Save picture…"), this);
    cmdSave_->setObjectName(QStringLiteral("cmdSave"));
    cmdClose_ = new QPushButton(QStringLiteral("Close"), this);
    cmdClose_->setObjectName(QStringLiteral("cmdClose"));

    auto *pictures = new QHBoxLayout;
    pictures->addWidget(tableFiles_);
    pictures->addWidget(view_);
    auto *commands = new QHBoxLayout;
    commands->addStretch();
    commands->addWidget(cmdSave_);
    commands->addWidget(cmdClose_);
    auto *all = new QVBoxLayout(this);
    all->addWidget(labelCount_);
    all->addLayout(pictures);
    all->addLayout(commands);
    // The window's size follows the layout, so it shrinks or grows as the table and count label
    // are shown or hidden.
    all->setSizeConstraint(QLayout::SetFixedSize);
}

void TuningDetailsWindow::setEntries(std::vector<DetailsEntry> entries, std::optional<int> selected)
{
    // Read before fillTable, which clears the rows and with them the table's current index.
    const int before = currentEntry();
    entries_ = std::move(entries);
    // Keeps currentRowChanged from showing entries in the middle of the refill; the entry is shown
    // at the end instead.
    const QSignalBlocker quiet(tableFiles_->selectionModel());
    fillTable();
    const bool several = entries_.size() > 1;
    tableFiles_->setVisible(several);
    FileCounts counts;
    for (const DetailsEntry &entry : entries_)
        if (entry.file)
            counts.add(entry.file->verdict);
    labelCount_->setText(QString::fromStdString(fileCountLine(counts)));
    // The count line also needs file rows, which a measurement lacks.
    labelCount_->setVisible(several && counts.files() > 0);
    // Falls back to the earlier choice, then clamps: with 3 entries, 5 becomes 2 and -1 becomes 0;
    // with none it is 0, which selectEntry ignores and showEntry turns into the placeholder text.
    const int entry = std::clamp(selected.value_or(before), 0, std::max(0, entryCount() - 1));
    selectEntry(entry);
    showEntry(entry);
}

// A row for each entry, in the entries' order; the table sorts its view.
void TuningDetailsWindow::fillTable()
{
    files_->setRowCount(0);
    for (const DetailsEntry &entry : entries_) {
        DetailsFileRow row;
        if (entry.file)
            row = *entry.file;
        else
            row.path = row.name = entry.line; // a measurement: the table is hidden
        // The tooltip gives the whole path, then the entry's line, once only when both are the
        // same text.
        const QString tip =
            QString::fromStdString(row.path == entry.line ? row.path : row.path + "\n" + entry.line);
        auto cell = [&](const std::string &text, const QVariant &sortKey) {
            auto *item = new QStandardItem(QString::fromStdString(text));
            item->setData(sortKey, kSortRole);
            item->setToolTip(tip);
            return item;
        };
        // Verdict sorts by the enum's integer value, tuning and confidence by their numbers, with
        // 0 for rows without a tuning.
        files_->appendRow({cell(row.name, QString::fromStdString(row.name)),
                           cell(row.verdictText, static_cast<int>(row.verdict)),
                           cell(row.tuningText, row.a4Hz),
                           cell(row.confidenceText, row.confidence)});
    }
}

int TuningDetailsWindow::currentEntry() const
{
    const QModelIndex current = tableFiles_->currentIndex();
    // The view's row is mapped back to the source row, which indexes entries_ whatever the
    // sorting.
    return current.isValid() ? sortedFiles_->mapToSource(current).row() : -1;
}

void TuningDetailsWindow::selectEntry(int entry)
{
    if (entry < 0 || entry >= entryCount())
        return;
    // An entry index is a source row; it is found in the sorted view before being made current.
    const QModelIndex index = sortedFiles_->mapFromSource(files_->index(entry, File));
    tableFiles_->setCurrentIndex(index);
    tableFiles_->scrollTo(index);
}

void TuningDetailsWindow::showEntry(int entry)
{
    if (entry < 0 || entry >= entryCount()) {
        view_->setPicture(std::nullopt, QStringLiteral("Measure, or drop audio files on the "
                                                       "window, to see their tuning here"));
    } else {
        view_->setPicture(entries_[entry].picture, QString::fromStdString(entries_[entry].line));
    }
    // Save is enabled only while the view holds picture data, so not for a failed file or the
    // placeholder.
    cmdSave_->setEnabled(view_->picture().has_value());
}

void TuningDetailsWindow::follow(std::function<std::optional<std::vector<DetailsEntry>>()> source)
{
    source_ = std::move(source);
    // start restarts a running timer; calling follow again replaces the source.
    followTimer_.start(kFollowMs);
}

void TuningDetailsWindow::followTick()
{
    if (!source_)
        return;
    // No selection is passed so the user's chosen row survives each refresh.
    if (auto entries = source_())
        setEntries(std::move(*entries), std::nullopt);
}

bool TuningDetailsWindow::saveTo(const QString &fileName, QString *error) const
{
    if (!view_->picture()) {
        *error = QStringLiteral("There is no picture to save.");
        return false;
    }
    // Only a case-insensitive ".svg" ending picks SVG; any other name, such as "x.jpg", gets PNG
    // bytes.
    const bool svg = fileName.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
    const QByteArray bytes = picture::renderPicture(
        *view_->picture(), svg ? picture::PictureFormat::Svg : picture::PictureFormat::Png);
    if (bytes.isEmpty()) {
        *error = QStringLiteral("The picture could not be drawn.");
        return false;
    }
    // QSaveFile replaces the target only on commit, so a short write or failed commit leaves an
    // existing file unchanged.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

void TuningDetailsWindow::saveCommand()
{
    // The suggestion comes from the title: "song.flac" gives "song.tuning.png"; with no picture
    // the title is empty.
    const QString title = QString::fromStdString(view_->picture() ? view_->picture()->title : "");
    QString fileName = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save picture"), QFileInfo(title).completeBaseName() + ".tuning.png",
        QStringLiteral("PNG picture (*.png);;SVG picture (*.svg)"));
    if (fileName.isEmpty())
        return;
    // A name without a suffix gets ".png", the format saveTo picks for it anyway.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".png");
    QString error;
    if (!saveTo(fileName, &error))
        QMessageBox::warning(this, texts::appTitle(),
                             QStringLiteral("The picture could not be saved: ") + error);
}

} // namespace selvane
