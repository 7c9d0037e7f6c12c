#include "RetuneDialog.h"

#include "FileDialogs.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace selvane {
namespace {

QRadioButton *radio(const char *name, const QString &text, QWidget *parent)
{
    auto *button = new QRadioButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

RetuneDialog::RetuneDialog(const std::vector<std::filesystem::path> &files, QWidget *parent)
    : QDialog(parent), list_(new QListWidget(this)),
      keepTempo_(radio("retuneKeepTempo", QStringLiteral("&Keep the tempo: only the pitch moves"), this)),
      resample_(radio("retuneResample",
                      QStringLiteral("&Resample: slower or faster, as a turntable would play it"), this)),
      beside_(radio("retuneBeside", QStringLiteral("&Beside each file (song.432.flac)"), this)),
      inFolder_(radio("retuneInFolder", QStringLiteral("In this &folder:"), this)),
      folder_(new QLineEdit(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("RetuneDialog"));
    setWindowTitle(QStringLiteral("Retune to 432 Hz"));
    list_->setObjectName(QStringLiteral("retuneFiles"));
    folder_->setObjectName(QStringLiteral("retuneFolder"));
    buttons_->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Re&tune"));

    auto *chooseFiles = new QPushButton(QStringLiteral("Choose F&iles…"), this);
    auto *chooseFolderOfFiles = new QPushButton(QStringLiteral("Choose F&older…"), this);
    auto *browse = new QPushButton(QStringLiteral("Bro&wse…"), this);

    auto *method = new QGroupBox(QStringLiteral("Method"), this);
    auto *methodLayout = new QVBoxLayout(method);
    methodLayout->addWidget(keepTempo_);
    methodLayout->addWidget(resample_);
    keepTempo_->setChecked(true);

    auto *output = new QGroupBox(QStringLiteral("Retuned files"), this);
    auto *outputLayout = new QGridLayout(output);
    outputLayout->addWidget(beside_, 0, 0, 1, 3);
    outputLayout->addWidget(inFolder_, 1, 0);
    outputLayout->addWidget(folder_, 1, 1);
    outputLayout->addWidget(browse, 1, 2);
    beside_->setChecked(true);
    auto *outputChoice = new QButtonGroup(this);
    outputChoice->addButton(beside_);
    outputChoice->addButton(inFolder_);

    auto *fileButtons = new QHBoxLayout;
    fileButtons->addWidget(chooseFiles);
    fileButtons->addWidget(chooseFolderOfFiles);
    fileButtons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Files to retune (nothing is overwritten):"), this));
    layout->addWidget(list_);
    layout->addLayout(fileButtons);
    layout->addWidget(method);
    layout->addWidget(output);
    layout->addWidget(buttons_);
    resize(560, 420);

    connect(chooseFiles, &QPushButton::clicked, this, [this] {
        if (auto chosen = chooseAudioFiles(this, QStringLiteral("Audio files to retune"));
            !chosen.empty())
            setFiles(chosen);
    });
    connect(chooseFolderOfFiles, &QPushButton::clicked, this, [this] {
        if (auto chosen = chooseFolder(this, QStringLiteral("A folder of audio files to retune")))
            setFiles({*chosen});
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        if (auto chosen = chooseFolder(this, QStringLiteral("Folder for the retuned files"))) {
            folder_->setText(displayedPath(*chosen));
            inFolder_->setChecked(true);
        }
    });
    connect(folder_, &QLineEdit::textEdited, this, [this] { inFolder_->setChecked(true); });
    connect(folder_, &QLineEdit::textChanged, this, &RetuneDialog::updateRetuneButton);
    connect(inFolder_, &QRadioButton::toggled, this, &RetuneDialog::updateRetuneButton);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setFiles(files);
}

void RetuneDialog::setFiles(const std::vector<std::filesystem::path> &files)
{
    files_ = files;
    list_->clear();
    for (const auto &file : files_)
        list_->addItem(displayedPath(file));
    updateRetuneButton();
}

// Retune needs files, and an existing folder when one is asked for.
void RetuneDialog::updateRetuneButton()
{
    const bool folderOk = !inFolder_->isChecked() || QFileInfo(folder_->text()).isDir();
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(!files_.empty() && folderOk);
}

RetuneChoice RetuneDialog::choice() const
{
    RetuneChoice choice;
    choice.files = files_;
    choice.method = resample_->isChecked() ? retune::RetuneMethod::Resample
                                           : retune::RetuneMethod::KeepTempo;
    if (inFolder_->isChecked())
        choice.outputFolder = localPath(QDir(folder_->text()).absolutePath());
    return choice;
}

} // namespace selvane
