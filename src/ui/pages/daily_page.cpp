#include "daily_page.h"

#include "calendar/calendar_editor.h"
#include "ui/widgets/calendar_colours.h"
#include "ui/widgets/calendar_input_filters.h"
#include "ui/widgets/field_binding.h"
#include "ui/widgets/minutes_box.h"
#include "ui/widgets/page_focus_watch.h"
#include "ui/widgets/section_click.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace zendrell::ui {

using DailyControl = CalendarEditor::DailyControl;

DailyPage::DailyPage(CalendarEditor& calendar, QWidget* parent)
    : QWidget(parent), calendar_(calendar), picker_(new QTimeEdit), now_(new QPushButton(QStringLiteral("Time Now")))
{
    setObjectName(QStringLiteral("dailyEventsPage"));

    auto* events = new QGroupBox(QStringLiteral("Daily Events"));
    auto* grid = new QGridLayout(events);
    grid->addWidget(new QLabel(QStringLiteral("On For (Mins)")), 0, 2, Qt::AlignHCenter);
    for (int n = 1; n <= CalendarEditor::Count; ++n) {
        const auto i = static_cast<std::size_t>(n);
        auto* start = new QLineEdit;
        auto* box = new MinutesBox;
        start->setObjectName(QStringLiteral("startTime%1").arg(70 + n));
        box->setObjectName(QStringLiteral("onForMinutes%1").arg(70 + n));
        start->setMinimumWidth(start->fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 24);
        box->setRange(0, CalendarEditor::MaxMinutes);
        box->setAlignment(Qt::AlignRight);
        grid->addWidget(new QLabel(QString::number(70 + n)), n, 0);
        grid->addWidget(start, n, 1);
        grid->addWidget(box, n, 2);
        start_[i] = start;
        minutes_[i] = box;

        bindLineEdit(start, calendar_.fields().dayStart[i]);
        onLeftClick(start, [this, n] { calendar_.selectDailyEvent(DailyControl::StartField, n); });
        onFocusLeft(start, [this, n] { calendar_.completeStartTime(n); });
        // A click in the text counts; the arrows only step the value.
        onLeftClick(box->textPart(), [this, n] { calendar_.selectDailyEvent(DailyControl::MinutesBox, n); });
        // The box's text counts as it stands, however it got there: typed or
        // pasted (an empty box reads as 0 minutes), stepped, or corrected on
        // leaving. The box writes its text quietly when its value changes, so
        // each way is caught where it ends. Typed text is taken after the box
        // has read it into its own value, so a value the calendar cuts back
        // replaces it for good.
        const auto take = [this, i, box] {
            if (!showing_)
                calendar_.fields().dayMinutes[i].set(box->text());
        };
        connect(box->textPart(), &QLineEdit::textChanged, this, take);
        connect(box, &QSpinBox::valueChanged, this, take);
        connect(box, &QSpinBox::editingFinished, this, take);
        calendar_.fields().dayMinutes[i].watch([this, n] { showMinutes(n); });
        showMinutes(n);
    }
    grid->setColumnStretch(3, 1);

    auto* select = new QGroupBox(QStringLiteral("Select Time"));
    auto* column = new QVBoxLayout(select);
    picker_->setObjectName(QStringLiteral("dailyTimePicker"));
    picker_->setDisplayFormat(QStringLiteral("HH:mm"));
    selectSectionOnClick(picker_);
    column->addWidget(picker_);
    for (const char* text : {"Click inside the Daily Event you want to set then use 'Select Time'.",
                             "Set how long you want the Event to remain on for in the Event's 'On For' box."}) {
        auto* label = new QLabel(QString::fromLatin1(text));
        label->setWordWrap(true);
        column->addWidget(label);
    }
    now_->setObjectName(QStringLiteral("timeNowButton"));
    column->addWidget(now_);
    column->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(events, 1);
    layout->addWidget(select, 1);

    connect(picker_, &QTimeEdit::timeChanged, this, [this](const QTime& t) {
        if (!showing_)
            calendar_.dailyTimePicked(t);
    });
    connect(now_, &QPushButton::clicked, this, [this] { calendar_.showTimeNow(); });
    focusWatch_ = new PageFocusWatch(this, [this] { pageEntered(); }, [this] { pageLeft(); });
    calendar_.watch([this] { showState(); });
    showState();
}

void DailyPage::showMinutes(int n)
{
    MinutesBox* box = minutes_[static_cast<std::size_t>(n)];
    // The box already shows what the user typed.
    if (box->text() == calendar_.fields().dayMinutes[static_cast<std::size_t>(n)].text())
        return;
    const QScopedValueRollback quiet(showing_, true);
    box->showValue(calendar_.minutes(n));
}

void DailyPage::showState()
{
    const QColor selection = colourFromText(QString::fromLatin1(CalendarEditor::SelectionColour));
    // Nothing written here is an edit of the user's: a step change may put
    // the typed text back, and setting the picker from the program is no
    // change of the picker.
    const QScopedValueRollback quiet(showing_, true);
    for (int n = 1; n <= CalendarEditor::Count; ++n) {
        const auto i = static_cast<std::size_t>(n);
        paintFieldBackground(start_[i], calendar_.startFieldHighlighted(n) ? selection : QColor());
        minutes_[i]->setStep(calendar_.minutesStep(n));
    }
    paintFieldBackground(picker_, selection);
    if (picker_->time() != calendar_.dailyTimePicker())
        picker_->setTime(calendar_.dailyTimePicker());
}

void DailyPage::pageEntered()
{
    calendar_.dailyPageFocused();
}

void DailyPage::pageShown()
{
    if (focusWatch_->focusInside())
        now_->setFocus(Qt::OtherFocusReason);
}

void DailyPage::pageLeft()
{
    calendar_.selectDailyEvent(DailyControl::Other);
}

void DailyPage::pageHidden()
{
    focusWatch_->pageHidden();
}

} // namespace zendrell::ui
