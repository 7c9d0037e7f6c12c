/*
 * A dialog that collects the choices for retuning audio files: the files, the target A4, an
 * assumed tuning for files whose pitch can't be measured, the method, and where the outputs go.
 * The list widget and files_ hold the same paths in the same order, so every change to one is made
 * to the other at the same row. updateRetuneButton runs again after each change to the files, the
 * selection, the folder text or the output choice. choice() reads the current widget state into a
 * RetuneChoice.
 */
#include "RetuneDialog.h"

#include "FileDialogs.h"

#include "MeasurementFigures.h"
#include "OutputPlan.h"
#include "TuningEstimate.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

#include <algorithm>

namespace selvane {
namespace {

constexpr double kAssumedByDefault = 440.0; // Hz: most music without a 432 Hz tuning

QRadioButton *radio(const char *name, const QString &text, QWidget *parent)
{
    auto *button = new QRadioButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// A tuning of A4 in Hz, within what selvane-retune takes.
QDoubleSpinBox *tuningField(const char *name, double value, QWidget *parent)
{
    auto *field = new QDoubleSpinBox(parent);
    field->setObjectName(QLatin1String(name));
    // The range is set before the value, because QDoubleSpinBox clamps setValue to its current
    // range, whose default top would cut off values such as 440.
    field->setRange(kLowestGivenA4, kHighestGivenA4);
    field->setDecimals(2);
    field->setSingleStep(0.5);
    field->setSuffix(QStringLiteral(" Hz"));
    field->setValue(value);
    return field;
}

QString targetText(double hz)
{
    // This label appears both in the window title and in the default output name.
    return QString::fromStdString(retune::targetLabel(hz));
}

} // namespace

RetuneDialog::RetuneDialog(const std::vector<std::filesystem::path> &files, QWidget *parent)
    : QDialog(parent), list_(new QListWidget(this)),
      remove_(new QPushButton(QStringLiteral("Re&move"), this)),
      target_(tuningField("retuneTarget", kTargetA4, this)),
      leaveUnsteady_(radio("retuneLeaveUnsteady", QStringLiteral("&Leave them as they are"), this)),
      assumeUnsteady_(
          radio("retuneAssumeUnsteady", QStringLiteral("&Assume they are tuned to"), this)),
      assumed_(tuningField("retuneAssumed", kAssumedByDefault, this)),
      keepTempo_(radio("retuneKeepTempo", QStringLiteral("&Keep the tempo: only the pitch moves"), this)),
      resample_(radio("retuneResample",
                      QStringLiteral("&Resample: slower or faster, as a turntable would play it"), this)),
      beside_(radio("retuneBeside", QString(), this)),
      inFolder_(radio("retuneInFolder", QStringLiteral("In this &folder:"), this)),
      folder_(new QLineEdit(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("RetuneDialog"));
    list_->setObjectName(QStringLiteral("retuneFiles"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    remove_->setObjectName(QStringLiteral("retuneRemove"));
    folder_->setObjectName(QStringLiteral("retuneFolder"));
    // The OK button reads Retune; its enabling is left to updateRetuneButton.
    buttons_->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Re&tune"));

    auto *chooseFiles = new QPushButton(QStringLiteral("Choose F&iles…"), this);
    auto *chooseFolderOfFiles = new QPushButton(QStringLiteral("Choose F&older…"), this);
    auto *browse = new QPushButton(QStringLiteral("Bro&wse…"), this);

    auto *method = new QGroupBox(QStringLiteral("Method"), this);
    auto *methodLayout = new QVBoxLayout(method);
    methodLayout->addWidget(keepTempo_);
    methodLayout->addWidget(resample_);
    // Keep tempo is the default method.
    keepTempo_->setChecked(true);

    auto *output = new QGroupBox(QStringLiteral("Retuned files"), this);
    auto *outputLayout = new QGridLayout(output);
    outputLayout->addWidget(beside_, 0, 0, 1, 3);
    outputLayout->addWidget(inFolder_, 1, 0);
    outputLayout->addWidget(folder_, 1, 1);
    outputLayout->addWidget(browse, 1, 2);
    // Beside each file is the default output; the button group makes only these two choices
    // exclusive of each other.
    beside_->setChecked(true);
    auto *outputChoice = new QButtonGroup(this);
    outputChoice->addButton(beside_);
    outputChoice->addButton(inFolder_);

    auto *fileButtons = new QHBoxLayout;
    fileButtons->addWidget(chooseFiles);
    fileButtons->addWidget(chooseFolderOfFiles);
    fileButtons->addWidget(remove_);
    fileButtons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Files to retune (nothing is overwritten):"), this));
    layout->addWidget(list_, 1);
    layout->addLayout(fileButtons);
    layout->addWidget(buildTuning());
    layout->addWidget(method);
    layout->addWidget(output);
    layout->addWidget(buttons_);
    resize(600, 640);

    connect(chooseFiles, &QPushButton::clicked, this, [this] {
        // A cancelled dialog returns no files and leaves the list as it was.
        if (auto chosen = chooseAudioFiles(this, QStringLiteral("Audio files to retune"));
            !chosen.empty())
            setFiles(chosen);
    });
    connect(chooseFolderOfFiles, &QPushButton::clicked, this, [this] {
        if (auto chosen = chooseFolder(this, QStringLiteral("A folder of audio files to retune")))
            setFiles({*chosen});
    });
    connect(remove_, &QPushButton::clicked, this, &RetuneDialog::removeChosenFiles);
    // As a widget shortcut, Delete acts only while the list has focus, so it never takes a key
    // meant for the folder field.
    auto *deleteKey = new QShortcut(QKeySequence::Delete, list_, nullptr, nullptr,
                                    Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this, &RetuneDialog::removeChosenFiles);
    connect(list_, &QListWidget::itemSelectionChanged, this, &RetuneDialog::updateRetuneButton);
    connect(browse, &QPushButton::clicked, this, [this] {
        if (auto chosen = chooseFolder(this, QStringLiteral("Folder for the retuned files"))) {
            folder_->setText(displayedPath(*chosen));
            inFolder_->setChecked(true);
        }
    });
    // textEdited fires only when the user types, and typing a folder selects the In folder choice;
    // text set by Browse does not pass through here.
    connect(folder_, &QLineEdit::textEdited, this, [this] { inFolder_->setChecked(true); });
    // textChanged covers both typing and Browse, so the button state follows any folder text.
    connect(folder_, &QLineEdit::textChanged, this, &RetuneDialog::updateRetuneButton);
    connect(inFolder_, &QRadioButton::toggled, this, &RetuneDialog::updateRetuneButton);
    connect(target_, &QDoubleSpinBox::valueChanged, this, &RetuneDialog::updateTargetTexts);
    // Changing the assumed tuning selects the Assume choice; the starting value is set before this
    // connection, so it selects nothing.
    connect(assumed_, &QDoubleSpinBox::valueChanged, this, [this] { assumeUnsteady_->setChecked(true); });
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // setFiles runs after the connections so that its button update sees the finished widgets;
    // updateTargetTexts fills the title and the Beside label, which is built empty.
    setFiles(files);
    updateTargetTexts();
}

// The target, and what to do with files whose tuning cannot be measured
// (noise, drums, speech): selvane-retune's --to and --from, for such files
// only.
QWidget *RetuneDialog::buildTuning()
{
    auto *tuning = new QGroupBox(QStringLiteral("Tuning"), this);
    auto *targetLabel = new QLabel(QStringLiteral("Retune to &A4 ="), this);
    // The buddy makes the label's &A mnemonic move focus to the target field.
    targetLabel->setBuddy(target_);
    auto *unsteady = new QLabel(QStringLiteral("Files without a steady pitch to measure their "
                                               "tuning by:"), this);
    auto *unsteadyChoice = new QButtonGroup(this);
    unsteadyChoice->addButton(leaveUnsteady_);
    unsteadyChoice->addButton(assumeUnsteady_);
    // Leaving unsteady files as they are is the default.
    leaveUnsteady_->setChecked(true);

    auto *grid = new QGridLayout(tuning);
    grid->addWidget(targetLabel, 0, 0);
    grid->addWidget(target_, 0, 1);
    grid->addWidget(unsteady, 1, 0, 1, 3);
    grid->addWidget(leaveUnsteady_, 2, 0, 1, 3);
    grid->addWidget(assumeUnsteady_, 3, 0);
    grid->addWidget(assumed_, 3, 1);
    // Column 2 takes the spare width, so the spin boxes keep their natural size.
    grid->setColumnStretch(2, 1);
    return tuning;
}

void RetuneDialog::setFiles(const std::vector<std::filesystem::path> &files)
{
    // The new paths replace the old ones: the list is cleared and refilled in the same order.
    files_ = files;
    list_->clear();
    for (const auto &file : files_)
        list_->addItem(displayedPath(file));
    updateRetuneButton();
}

void RetuneDialog::removeChosenFiles()
{
    std::vector<int> rows;
    for (const QListWidgetItem *item : list_->selectedItems())
        rows.push_back(list_->row(item));
    // Erasing from the highest row down keeps the lower rows' numbers valid: rows {1, 3} erase 3
    // and then 1, while ascending order would first shift row 3 to row 2. files_ and the list lose
    // the same row each time, so they stay paired.
    std::sort(rows.rbegin(), rows.rend()); // from the end, so the rows before stay
    for (const int row : rows) {
        files_.erase(files_.begin() + row);
        // takeItem hands the item's ownership to the caller, so it is deleted here.
        delete list_->takeItem(row);
    }
    // The file that took the first one's place is chosen, so that Delete
    // goes on down the list.
    if (!rows.empty() && list_->count() > 0)
        list_->setCurrentRow(std::min(rows.back(), list_->count() - 1));
    updateRetuneButton();
}

// The title and the default output's name carry the target.
void RetuneDialog::updateTargetTexts()
{
    const QString target = targetText(target_->value());
    setWindowTitle(QStringLiteral("Retune to %1 Hz").arg(target));
    beside_->setText(QStringLiteral("&Beside each file (song.%1.flac)").arg(target));
}

// Retune needs files, and an existing folder when one is asked for.
void RetuneDialog::updateRetuneButton()
{
    remove_->setEnabled(!list_->selectedItems().isEmpty());
    // With In folder unchecked any text passes; otherwise the text must name an existing
    // directory, and a relative name is resolved against the working directory.
    const bool folderOk = !inFolder_->isChecked() || QFileInfo(folder_->text()).isDir();
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(!files_.empty() && folderOk);
}

RetuneChoice RetuneDialog::choice() const
{
    RetuneChoice choice;
    choice.files = files_;
    choice.method = resample_->isChecked() ? retune::RetuneMethod::Resample
                                           : retune::RetuneMethod::KeepTempo;
    // The folder text is made absolute against the working directory; with Beside chosen,
    // outputFolder stays unset.
    if (inFolder_->isChecked())
        choice.outputFolder = localPath(QDir(folder_->text()).absolutePath());
    choice.targets.toHz = target_->value();
    // assumedFromHz is set only when Assume is chosen and stays unset otherwise.
    if (assumeUnsteady_->isChecked())
        choice.targets.assumedFromHz = assumed_->value();
    return choice;
}

} // namespace selvane
