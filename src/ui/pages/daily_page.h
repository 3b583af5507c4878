#pragma once

#include <QWidget>
#include <array>

class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace zendrell {
class CalendarEditor;
}

namespace zendrell::ui {

class MinutesBox;
class PageFocusWatch;

// The "Daily Events" page: the daily events 71-78 (start field, on-for
// minutes box) and the daily time picker. Every rule is the calendar's; the
// page shows its state and hands it the clicks, edits and picks.
class DailyPage final : public QWidget {
    Q_OBJECT
public:
    explicit DailyPage(CalendarEditor& calendar, QWidget* parent = nullptr);

    // The focus entered the page (the picker to now, the selection 1) and
    // left it (the selection rule with the page as sender). The page runs
    // both itself when the focus moves between one of its controls and
    // another control of the window (see PageFocusWatch), and leaves when it
    // stops being the page shown (pageHidden) with the focus inside.
    void pageEntered();
    void pageLeft();
    void pageHidden();
    // The page has just become the page shown: a focus that came onto it
    // with the page change goes to "Time Now". Only then: a focus entering
    // later (Tab, a click on a field or on the picker) stays where the user
    // put it.
    void pageShown();

    QLineEdit* startField(int n) const { return start_[static_cast<std::size_t>(n)]; }
    MinutesBox* minutesBox(int n) const { return minutes_[static_cast<std::size_t>(n)]; }
    QTimeEdit* dailyTime() const { return picker_; }
    QPushButton* timeNowButton() const { return now_; }

private:
    void showState();
    void showMinutes(int n);

    CalendarEditor& calendar_;
    std::array<QLineEdit*, 9> start_{};
    std::array<MinutesBox*, 9> minutes_{};
    QTimeEdit* picker_;
    QPushButton* now_;
    PageFocusWatch* focusWatch_;
    bool showing_ = false; // set while the page writes its own widgets
};

} // namespace zendrell::ui
