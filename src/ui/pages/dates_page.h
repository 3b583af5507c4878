#pragma once

#include <QWidget>
#include <array>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace zendrell {
class CalendarEditor;
}

namespace zendrell::ui {

class PageFocusWatch;
class TimeHelpBox;

// The " Dates " page: the date-and-time events 61-68 (latch box, on and off
// fields) and the date and time pickers. Every rule is the calendar's; the
// page shows its state and hands it the clicks, edits and picks.
class DatesPage final : public QWidget {
    Q_OBJECT
public:
    DatesPage(CalendarEditor& calendar, TimeHelpBox& help, QWidget* parent = nullptr);

    // The main window calls this after the user changed to this page (whose
    // entry the core has done): the focus goes to the page.
    void pageShown();
    // The focus left the page (the selection rule with the page as sender). The page
    // runs it itself when the focus moves from one of its controls to
    // another control of the window (see PageFocusWatch), or when it stops
    // being the page shown (pageHidden) with the focus inside.
    void pageLeft();
    void pageHidden();

    QLineEdit* onField(int n) const { return on_[static_cast<std::size_t>(n)]; }
    QLineEdit* offField(int n) const { return off_[static_cast<std::size_t>(n)]; }
    QCheckBox* latchBox(int n) const { return latch_[static_cast<std::size_t>(n)]; }
    QDateEdit* datePicker() const { return datePicker_; }
    QTimeEdit* timePicker() const { return timePicker_; }
    QLabel* latchNotice() const { return notice_; }
    QPushButton* timeNowButton() const { return now_; }
    QPushButton* helpButton() const { return helpButton_; }

private:
    void showState();

    CalendarEditor& calendar_;
    TimeHelpBox& help_;
    std::array<QLineEdit*, 9> on_{};
    std::array<QLineEdit*, 9> off_{};
    std::array<QCheckBox*, 9> latch_{};
    QDateEdit* datePicker_;
    QTimeEdit* timePicker_;
    QLabel* notice_;
    QPushButton* now_;
    QPushButton* helpButton_;
    PageFocusWatch* focusWatch_;
    bool showing_ = false; // set while the page writes its pickers
};

} // namespace zendrell::ui
