/*
 * Looks up, places, restacks and chains the focus of a window's controls from a constant table of
 * rows keyed by name. placeControl gives each widget its row's name as object name, and
 * applyStacking, applyTabOrder and firstFocusable find the widgets again by that name with
 * findChild, so every control must be placed before those calls.
 */
#include "ControlTable.h"

#include <QVariant>

#include <algorithm>
#include <cstring>
#include <ranges>
#include <vector>

namespace selvane {
namespace {

// Rows without a tab index, rows whose widget is missing and widgets without tab focus drop out;
// for example indices 4, 0, 1 come back in the order 0, 1, 4.
std::vector<QWidget *> inTabOrder(QWidget *root, ControlTable table)
{
    std::vector<const ControlPlace *> rows;
    for (const ControlPlace &row : table)
        if (row.tabIndex != kNoTabIndex)
            rows.push_back(&row);
    std::ranges::sort(rows, {}, &ControlPlace::tabIndex);

    std::vector<QWidget *> controls;
    for (const ControlPlace *row : rows) {
        auto *control = root->findChild<QWidget *>(QLatin1String(row->name));
        if (control && (control->focusPolicy() & Qt::TabFocus))
            controls.push_back(control);
    }
    return controls;
}

} // namespace

const ControlPlace &placeOf(ControlTable table, const char *name)
{
    auto row = std::ranges::find_if(
        table, [name](const ControlPlace &r) { return std::strcmp(r.name, name) == 0; });
    // An unknown name stops the process here rather than placing a control nowhere.
    if (row == table.end())
        qFatal("control %s has no row in its window's table", name);
    return *row;
}

void placeControl(QWidget *control, ControlTable table, const char *name)
{
    const ControlPlace &row = placeOf(table, name);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(twipsRect(row.left, row.top, row.width, row.height));
    control->setProperty("TabIndex", row.tabIndex);
}

void applyStacking(QWidget *root, ControlTable table)
{
    auto raise = [root](const ControlPlace &row) {
        if (auto *control = root->findChild<QWidget *>(QLatin1String(row.name)))
            control->raise();
    };
    // Raised last is topmost: the lightweight rows bottom-up, then every
    // windowed one above them.
    for (const ControlPlace &row : table | std::views::reverse)
        if (row.layer == Layer::Lightweight)
            raise(row);
    // Windowed rows are raised in table order, so the last windowed row ends topmost.
    for (const ControlPlace &row : table)
        if (row.layer == Layer::Windowed)
            raise(row);
}

void applyTabOrder(QWidget *root, ControlTable table)
{
    const std::vector<QWidget *> controls = inTabOrder(root, table);
    // Starting at 1 pairs each control with the one before it; an empty or one-item list sets no
    // order.
    for (size_t i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

QWidget *firstFocusable(QWidget *root, ControlTable table)
{
    // Disabled controls are skipped, and null comes back when none is enabled.
    for (QWidget *control : inTabOrder(root, table))
        if (control->isEnabled())
            return control;
    return nullptr;
}

} // namespace selvane
