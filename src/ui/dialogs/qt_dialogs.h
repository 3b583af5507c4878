#pragma once

#include "host/dialogs.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QMessageBox;

namespace zendrell::ui {

// The controller's boxes as QMessageBoxes, modal over the main window: the
// given title, text and icon with one OK button, or a question with Yes, No
// and Cancel.
class QtDialogs final : public Dialogs {
public:
    // Texts longer than this are shown cut, with an ellipsis: a box must open
    // at once even for a line of megabytes.
    static constexpr int ShownLength = 4000;

    // The main window does not exist yet when the controller is built; it
    // registers itself here.
    void setMainWindow(QWidget* window) { window_ = window; }

    void showMessage(BoxIcon icon, const QString& title, const QString& text, BoxPlacement placement) override;
    // Closing the box without a button (Escape, the close control) is Cancel.
    Answer ask(const QString& title, const QString& text, BoxPlacement placement) override;

    // Where a box of this placement opens, or a null point for the toolkit's
    // choice (centred over the main window).
    QPoint position(BoxPlacement placement) const;

    // Called with each box just before it runs (tests close it from here).
    std::function<void(QMessageBox&)> beforeShow;

    static QString shownText(const QString& text);

private:
    void place(QMessageBox& box, BoxPlacement placement) const;

    QPointer<QWidget> window_;
};

} // namespace zendrell::ui
