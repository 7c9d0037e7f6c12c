#pragma once

#include "RetuneCheck.h"

#include <QDialog>

#include <filesystem>
#include <vector>

class QDialogButtonBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace selvane {

// File > Retune to 432 Hz: which files (those of the last check, or chosen
// anew; any can be removed from the list), the tuning to retune to, what to
// do with files without a steady pitch (leave them, or assume a tuning),
// keep the tempo or resample, and where the retuned files go.
class RetuneDialog : public QDialog {
    Q_OBJECT
public:
    RetuneDialog(const std::vector<std::filesystem::path> &files, QWidget *parent);

    RetuneChoice choice() const;

private:
    QWidget *buildTuning();
    void setFiles(const std::vector<std::filesystem::path> &files);
    void removeChosenFiles();
    void updateTargetTexts();
    void updateRetuneButton();

    std::vector<std::filesystem::path> files_;
    QListWidget *list_;
    QPushButton *remove_;
    QDoubleSpinBox *target_;
    QRadioButton *leaveUnsteady_;
    QRadioButton *assumeUnsteady_;
    QDoubleSpinBox *assumed_;
    QRadioButton *keepTempo_;
    QRadioButton *resample_;
    QRadioButton *beside_;
    QRadioButton *inFolder_;
    QLineEdit *folder_;
    QDialogButtonBox *buttons_;
};

} // namespace selvane
