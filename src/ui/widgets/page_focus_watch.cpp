#include "page_focus_watch.h"

#include <QApplication>
#include <QMenuBar>
#include <QWidget>

namespace zendrell::ui {

PageFocusWatch::PageFocusWatch(QWidget* page, std::function<void()> entered, std::function<void()> left)
    : QObject(page), page_(page), entered_(std::move(entered)), left_(std::move(left))
{
    connect(qApp, &QApplication::focusChanged, this, &PageFocusWatch::focusChanged);
}

bool PageFocusWatch::holdsFocusForAWhile(const QWidget* w) const
{
    // No control at all (the window is inactive), another window (a popup
    // menu, a box, the time help), or the menu bar.
    return !w || w->window() != page_->window() || qobject_cast<const QMenuBar*>(w);
}

void PageFocusWatch::focusChanged(QWidget*, QWidget* now)
{
    if (holdsFocusForAWhile(now))
        return;
    const bool isIn = page_->isVisible() && (now == page_ || page_->isAncestorOf(now));
    if (isIn == inside_)
        return;
    inside_ = isIn;
    if (isIn)
        entered_();
    else
        left_();
}

void PageFocusWatch::pageHidden()
{
    if (!inside_)
        return;
    inside_ = false;
    left_();
}

} // namespace zendrell::ui
