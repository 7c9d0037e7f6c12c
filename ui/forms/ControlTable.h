#pragma once

#include "Twips.h"

#include <QWidget>

#include <span>

namespace selvane {

// Windowed controls (picture boxes, text boxes, lists, buttons, the check
// box, the progress bar) always lie above lightweight ones (labels, images,
// the shape, the line).
enum class Layer { Windowed, Lightweight };

constexpr int kNoTabIndex = -1;

// One row of a window's control table: place and size in twips within the
// control's container, its tab index and its layer. Rows are in stacking
// order: among the lightweight controls of one container, an earlier row
// lies above a later one.
struct ControlPlace {
    const char *name;
    int left, top, width, height; // twips
    int tabIndex;
    Layer layer;
};

using ControlTable = std::span<const ControlPlace>;

// The row of `name`; every control the code makes has one.
const ControlPlace &placeOf(ControlTable table, const char *name);

// Names the widget, places it from its row and records its tab index.
void placeControl(QWidget *control, ControlTable table, const char *name);

// Creates a control of kind W in `container` and places it.
template <class W>
W *makeControl(QWidget *container, ControlTable table, const char *name)
{
    auto *control = new W(container);
    placeControl(control, table, name);
    return control;
}

// Restacks the controls under `root` by their rows.
void applyStacking(QWidget *root, ControlTable table);

// Chains the keyboard focus through the controls under `root` that can take
// it, in rising tab index; the others only hold their place in the order.
void applyTabOrder(QWidget *root, ControlTable table);

// The first control in tab order that can take the focus now, or null.
QWidget *firstFocusable(QWidget *root, ControlTable table);

} // namespace selvane
