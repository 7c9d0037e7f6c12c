#pragma once

#include "PictureData.h"

#include <QWidget>

#include <optional>

namespace selvane {

// Shows the picture of a tuning, scaled to the control, or a line of text
// where there is none.
class TuningPictureView : public QWidget {
    Q_OBJECT
public:
    explicit TuningPictureView(QWidget *parent);

    void setPicture(std::optional<picture::PictureData> data, QString textWithout = {});
    const std::optional<picture::PictureData> &picture() const { return data_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<picture::PictureData> data_;
    QString textWithout_;
};

} // namespace selvane
