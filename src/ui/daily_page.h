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

// The "Daily Events" page: the daily events 71-78 (start field, on-for
// minutes box) and the daily time picker. Every rule is the calendar's; the
// page shows its state and hands it the clicks, edits and picks.
class DailyPage final : public QWidget {
    Q_OBJECT
public:
    explicit DailyPage(CalendarEditor& calendar, QWidget* parent = nullptr);

    // The focus entered the page (the picker to now, the selection
    // 1, the focus to "Time Now") and left it (the selection rule with the page as
    // sender). The page runs both itself when the focus moves between one of
    // its controls and a control outside it.
    void pageEntered();
    void pageLeft();

    QLineEdit* startField(int n) const { return start_[static_cast<std::size_t>(n)]; }
    MinutesBox* minutesBox(int n) const { return minutes_[static_cast<std::size_t>(n)]; }
    QTimeEdit* dailyTime() const { return picker_; }
    QPushButton* timeNowButton() const { return now_; }

private:
    void showState();
    void showMinutes(int n);
    void onFocusChanged(QWidget* old, QWidget* now);
    bool contains(const QWidget* w) const;

    CalendarEditor& calendar_;
    std::array<QLineEdit*, 9> start_{};
    std::array<MinutesBox*, 9> minutes_{};
    QTimeEdit* picker_;
    QPushButton* now_;
    bool showing_ = false; // set while the page writes its own widgets
};

} // namespace zendrell::ui
