/*
 * Attaches small reactions to a widget without subclassing it, each through an event filter
 * holding a function. The filter object is a child of the widget, so it is destroyed with it and
 * needs no other owner.
 */
#include "calendar_input_filters.h"

#include "calendar/calendar_editor.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace zendrell::ui {

namespace {

class EventHook final : public QObject {
public:
    using Test = std::function<bool(QEvent*)>; // returns true to swallow
    EventHook(QObject* parent, Test test) : QObject(parent), test_(std::move(test)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override { return test_(event); }

private:
    Test test_;
};

} // namespace

void onLeftClick(QWidget* widget, std::function<void()> onClick)
{
    widget->installEventFilter(new EventHook(widget, [onClick = std::move(onClick)](QEvent* e) {
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            onClick();
        // False passes the press on, so the widget still handles it itself.
        return false;
    }));
}

void onFocusLeft(QWidget* widget, std::function<void()> onLeave)
{
    widget->installEventFilter(new EventHook(widget, [onLeave = std::move(onLeave)](QEvent* e) {
        if (e->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
            // Switching to another window or opening a popup, such as a context menu, does not
            // count as leaving.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                onLeave();
        }
        return false;
    }));
}

void filterWithTestKey(QWidget* widget)
{
    widget->installEventFilter(new EventHook(widget, [](QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent*>(e)->text();
        for (QChar c : text) {
            // One refused character swallows the whole key press. Keys without text, such as the
            // arrows, skip the loop and pass.
            if (c.unicode() >= 0x20 && c.unicode() != 0x7F && dateFieldKeyFilter(c).isNull())
                return true;
        }
        return false;
    }));
}

} // namespace zendrell::ui
