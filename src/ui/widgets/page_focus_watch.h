#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace zendrell::ui {

// Tells a page when the keyboard focus enters it and when it leaves it. Only
// a move between two controls of the page's own window counts: while a menu
// (an open popup, the menu bar in keyboard mode), a tooltip, a box or another
// window holds the focus, the page is neither left nor entered, and when the
// focus comes back the move is judged from the control that had it before.
// The page being taken off screen with the focus inside counts as leaving.
class PageFocusWatch final : public QObject {
    Q_OBJECT
public:
    PageFocusWatch(QWidget* page, std::function<void()> entered, std::function<void()> left);

    // The page is no longer the one shown.
    void pageHidden();
    // Whether the last control of the window that had the focus is on the page.
    bool focusInside() const { return inside_; }

private:
    void focusChanged(QWidget* old, QWidget* now);
    bool holdsFocusForAWhile(const QWidget* w) const;

    QWidget* page_;
    std::function<void()> entered_;
    std::function<void()> left_;
    bool inside_ = false;
};

} // namespace zendrell::ui
