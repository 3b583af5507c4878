#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace zendrell::ui {

// Runs `onClick` when the left mouse button is pressed on the widget.
void onLeftClick(QWidget* widget, std::function<void()> onClick);

// Runs `onLeave` when the focus moves from the widget to another control of
// the window (not when the window itself loses the focus).
void onFocusLeft(QWidget* widget, std::function<void()> onLeave);

// Discards the typed characters that the date fields discard (control characters,
// the editing keys, stay the widget's own).
void filterWithTestKey(QWidget* widget);

} // namespace zendrell::ui
