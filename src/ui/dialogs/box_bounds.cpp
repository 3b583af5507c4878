/*
 * Measures the main window's frame and takes it off a box's outer size.
 */
#include "box_bounds.h"

#include <QWidget>

namespace zendrell::ui {

QSize clientSizeForBounds(QSize bounds, QSize frame)
{
    // Negative frame sides count as 0, and neither side of the result falls below 1.
    return (bounds - frame.expandedTo(QSize(0, 0))).expandedTo(QSize(1, 1));
}

QSize clientSizeForBounds(const QWidget* mainWindow, QSize bounds)
{
    if (!mainWindow)
        return bounds;
    const QWidget* top = mainWindow->window();
    return clientSizeForBounds(bounds, top->frameGeometry().size() - top->geometry().size());
}

} // namespace zendrell::ui
