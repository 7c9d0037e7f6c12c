#pragma once

#include "TuningDetailsEntries.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class QListWidget;
class QPushButton;

namespace selvane {

class TuningPictureView;

// The tuning details: the picture of a measurement's or a file's tuning
// with its numbers, and for a check of several files a list of them with
// verdict and tuning, where choosing one shows its picture. In the main
// window's dark-and-yellow look; modeless, owned by the main window; Esc or
// the close button closes and destroys it. Its picture can be saved as PNG
// or SVG.
class TuningDetailsWindow : public QDialog {
    Q_OBJECT
public:
    explicit TuningDetailsWindow(QWidget *owner);

    // Shows these entries, the list only for more than one, with the
    // entry `selected` chosen; none keeps the choice of the list before.
    void setEntries(std::vector<DetailsEntry> entries, std::optional<int> selected);

    // Asked once a second while the window is open: new entries to show
    // (a running measurement's), or none when nothing moves.
    void follow(std::function<std::optional<std::vector<DetailsEntry>>()> source);

    // Writes the picture shown as SVG when the name ends in ".svg", else as
    // PNG; false, with the reason, when it could not.
    bool saveTo(const QString &fileName, QString *error) const;

    int entryCount() const { return static_cast<int>(entries_.size()); }
    const TuningPictureView *pictureView() const { return view_; }

protected:
    bool event(QEvent *event) override;

private:
    void buildControls();
    void showEntry(int row);
    void saveCommand();
    void followTick();

    std::vector<DetailsEntry> entries_;
    QListWidget *listFiles_ = nullptr;
    TuningPictureView *view_ = nullptr;
    QPushButton *cmdSave_ = nullptr;
    QPushButton *cmdClose_ = nullptr;
    QTimer followTimer_;
    std::function<std::optional<std::vector<DetailsEntry>>()> source_;
};

} // namespace selvane
