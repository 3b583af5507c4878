#pragma once

#include <QDateEdit>

namespace zendrell::ui {

// A date picker that is wide enough for every date in its display format.
// QDateEdit measures only its earliest and latest dates, so a longer weekday
// or month name ("Wednesday", "December") would lose the end of the text.
class LongDateEdit final : public QDateEdit {
    Q_OBJECT
public:
    explicit LongDateEdit(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // How much wider than the dates QDateEdit measures the widest date is.
    int extraWidth() const;
    mutable int extraWidth_ = -1;
    mutable QString measuredFormat_;
};

} // namespace zendrell::ui
