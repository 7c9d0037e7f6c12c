#pragma once

#include "RetuneCheck.h"

#include <QDialog>

#include <filesystem>
#include <vector>

class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace selvane {

// File > Retune to 432 Hz: which files (those of the last check, or chosen
// anew), keep the tempo or resample, and where the retuned files go.
class RetuneDialog : public QDialog {
    Q_OBJECT
public:
    RetuneDialog(const std::vector<std::filesystem::path> &files, QWidget *parent);

    RetuneChoice choice() const;

private:
    void setFiles(const std::vector<std::filesystem::path> &files);
    void updateRetuneButton();

    std::vector<std::filesystem::path> files_;
    QListWidget *list_;
    QRadioButton *keepTempo_;
    QRadioButton *resample_;
    QRadioButton *beside_;
    QRadioButton *inFolder_;
    QLineEdit *folder_;
    QDialogButtonBox *buttons_;
};

} // namespace selvane
