#pragma once

#include "NoRecordingEngine.h"
#include "fPitchDetector.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace selvane::test {

using NoRecording = selvane::testing::NoRecordingEngine;

template <class W>
W *control(QWidget &root, const char *name)
{
    auto *found = root.findChild<W *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Whether the caption of a label or button shows whole, without being cut
// off or wrapped past the control's height.
inline ::testing::AssertionResult captionFits(QWidget *control)
{
    if (auto *button = qobject_cast<QPushButton *>(control)) {
        const int margins =
            2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        if (button->fontMetrics().horizontalAdvance(button->text()) + margins <= button->width())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << button->text().toStdString() << " is cut off";
    }
    auto *label = qobject_cast<QLabel *>(control);
    if (!label)
        return ::testing::AssertionFailure() << "no label or button";
    const QRect room = label->contentsRect();
    const QRect needed = label->fontMetrics().boundingRect(
        QRect(0, 0, room.width(), 10000), Qt::TextWordWrap | label->alignment(), label->text());
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << label->text().toStdString() << " needs " << needed.width() << " x "
           << needed.height() << " px, has " << room.width() << " x " << room.height();
}

// Spins the event loop until `done` holds or about `limitMs` pass. The
// bound only matters when the test fails: generous, for a loaded machine.
inline bool waitFor(const std::function<bool()> &done, int limitMs = 20000)
{
    for (int waited = 0; waited < limitMs && !done(); waited += 10)
        QTest::qWait(10);
    return done();
}

// A shown main window without a recording channel.
class MainWindowTest : public ::testing::Test {
protected:
    void showWindow()
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    NoRecording audio;
    fPitchDetector window{audio};
};

} // namespace selvane::test
