#pragma once

#include <QSize>

class QWidget;

namespace zendrell::ui {

// The boxes are given their outer size, frame and title bar included. The
// desktop draws the frame, so its size is known only from a window that has
// one: the main window's frame stands for the box's. Returns the client size
// that gives a box those outer bounds (the bounds themselves where the main
// window has no frame, as on the offscreen platform).
QSize clientSizeForBounds(const QWidget* mainWindow, QSize bounds);

// The same from a known frame: the bounds less the frame's width and height.
QSize clientSizeForBounds(QSize bounds, QSize frame);

} // namespace zendrell::ui
