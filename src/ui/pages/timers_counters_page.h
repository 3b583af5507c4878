#pragma once

#include <QWidget>
#include <array>

class QLineEdit;

namespace zendrell {
class Session;
}

namespace zendrell::ui {

// The "Timers && Counters" page: the timer presets 21-24, the
// counter presets 31-34 and the flasher period 99,
// each with the preset rules.
class TimersCountersPage final : public QWidget {
    Q_OBJECT
public:
    TimersCountersPage(Session& session, QWidget* parent = nullptr);

    QLineEdit* timerPreset(int k) const { return timers_[static_cast<std::size_t>(k)]; }
    QLineEdit* counterPreset(int k) const { return counters_[static_cast<std::size_t>(k)]; }
    QLineEdit* flash() const { return flash_; }

private:
    std::array<QLineEdit*, 5> timers_{};
    std::array<QLineEdit*, 5> counters_{};
    QLineEdit* flash_;
};

} // namespace zendrell::ui
