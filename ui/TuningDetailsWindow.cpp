#include "TuningDetailsWindow.h"

#include "AppTexts.h"
#include "Fonts.h"
#include "PictureFile.h"
#include "TuningPictureView.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <algorithm>

namespace selvane {
namespace {

constexpr int kFollowMs = 1000;
constexpr int kListWidth = 260; // px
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
    colours.setColor(QPalette::Highlight, kFieldText);
    colours.setColor(QPalette::HighlightedText, kFieldBack);
    return colours;
}

} // namespace

TuningDetailsWindow::TuningDetailsWindow(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmTuningDetails"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Tuning details"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setPalette(darkAndYellow(palette()));
    setAutoFillBackground(true);
    setFont(constantiaFont(9.75, QFont::Bold));
    buildControls();
    connect(listFiles_, &QListWidget::currentRowChanged, this, &TuningDetailsWindow::showEntry);
    connect(cmdSave_, &QPushButton::clicked, this, &TuningDetailsWindow::saveCommand);
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::close);
    connect(&followTimer_, &QTimer::timeout, this, &TuningDetailsWindow::followTick);
}

// Esc is the main window's shortcut too (it stops a measurement); here it
// closes this window, so the key is claimed before shortcuts are looked up.
bool TuningDetailsWindow::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel)) {
        event->accept();
        return true;
    }
    return QDialog::event(event);
}

void TuningDetailsWindow::buildControls()
{
    listFiles_ = new QListWidget(this);
    listFiles_->setObjectName(QStringLiteral("listFiles"));
    listFiles_->setFixedWidth(kListWidth);
    listFiles_->setWordWrap(true);
    listFiles_->hide();
    view_ = new TuningPictureView(this);
    listFiles_->setFixedHeight(view_->height());
    cmdSave_ = new QPushButton(QStringLiteral("Save picture…"), this);
    cmdSave_->setObjectName(QStringLiteral("cmdSave"));
    cmdClose_ = new QPushButton(QStringLiteral("Close"), this);
    cmdClose_->setObjectName(QStringLiteral("cmdClose"));

    auto *pictures = new QHBoxLayout;
    pictures->addWidget(listFiles_);
    pictures->addWidget(view_);
    auto *commands = new QHBoxLayout;
    commands->addStretch();
    commands->addWidget(cmdSave_);
    commands->addWidget(cmdClose_);
    auto *all = new QVBoxLayout(this);
    all->addLayout(pictures);
    all->addLayout(commands);
    all->setSizeConstraint(QLayout::SetFixedSize);
}

void TuningDetailsWindow::setEntries(std::vector<DetailsEntry> entries, std::optional<int> selected)
{
    const int before = listFiles_->currentRow();
    entries_ = std::move(entries);
    const QSignalBlocker quiet(listFiles_);
    listFiles_->clear();
    for (const DetailsEntry &entry : entries_)
        listFiles_->addItem(QString::fromStdString(entry.line));
    listFiles_->setVisible(entries_.size() > 1);
    const int row = std::clamp(selected.value_or(before), 0, std::max(0, entryCount() - 1));
    listFiles_->setCurrentRow(row);
    showEntry(row);
}

void TuningDetailsWindow::showEntry(int row)
{
    if (row < 0 || row >= entryCount()) {
        view_->setPicture(std::nullopt, QStringLiteral("Measure, or drop audio files on the "
                                                       "window, to see their tuning here"));
    } else {
        view_->setPicture(entries_[row].picture, QString::fromStdString(entries_[row].line));
    }
    cmdSave_->setEnabled(view_->picture().has_value());
}

void TuningDetailsWindow::follow(std::function<std::optional<std::vector<DetailsEntry>>()> source)
{
    source_ = std::move(source);
    followTimer_.start(kFollowMs);
}

void TuningDetailsWindow::followTick()
{
    if (!source_)
        return;
    if (auto entries = source_())
        setEntries(std::move(*entries), std::nullopt);
}

bool TuningDetailsWindow::saveTo(const QString &fileName, QString *error) const
{
    if (!view_->picture()) {
        *error = QStringLiteral("There is no picture to save.");
        return false;
    }
    const bool svg = fileName.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
    const QByteArray bytes = picture::renderPicture(
        *view_->picture(), svg ? picture::PictureFormat::Svg : picture::PictureFormat::Png);
    if (bytes.isEmpty()) {
        *error = QStringLiteral("The picture could not be drawn.");
        return false;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

void TuningDetailsWindow::saveCommand()
{
    const QString title = QString::fromStdString(view_->picture() ? view_->picture()->title : "");
    QString fileName = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save picture"), QFileInfo(title).completeBaseName() + ".tuning.png",
        QStringLiteral("PNG picture (*.png);;SVG picture (*.svg)"));
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".png");
    QString error;
    if (!saveTo(fileName, &error))
        QMessageBox::warning(this, texts::appTitle(),
                             QStringLiteral("The picture could not be saved: ") + error);
}

} // namespace selvane
