/*
 * Shows the calendar's dated events as rows of a latch tick, an On field and an Off field, beside
 * one shared date picker and time picker. Clicks, ticks and picks go to the calendar editor, which
 * holds the state; its watcher then calls showState, which repaints the highlights, the Off
 * fields, the notice and the pickers. Field texts and ticks travel separately, through bindings to
 * the calendar's fields. The showing_ flag keeps the pickers' own updates from returning to the
 * calendar as user picks.
 */
#include "dates_page.h"

#include "calendar/calendar_editor.h"
#include "ui/widgets/calendar_colours.h"
#include "ui/widgets/calendar_input_filters.h"
#include "ui/widgets/field_binding.h"
#include "ui/widgets/long_date_edit.h"
#include "ui/widgets/page_focus_watch.h"
#include "ui/dialogs/time_help_box.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace zendrell::ui {

using DateControl = CalendarEditor::DateControl;

// The calendar and the help box are held by reference and must outlive the page. Widgets are made
// without a parent here; the layouts give them one when the finished groups are added to the
// page's own layout.
DatesPage::DatesPage(CalendarEditor& calendar, TimeHelpBox& help, QWidget* parent)
    : QWidget(parent), calendar_(calendar), help_(help),
      datePicker_(new LongDateEdit), timePicker_(new QTimeEdit),
      notice_(new QLabel(QStringLiteral("This Event will stay on indefinitely"))),
      now_(new QPushButton(QStringLiteral("Time Now"))),
      helpButton_(new QPushButton(QStringLiteral("Help")))
{
    setObjectName(QStringLiteral("datesPage"));
    // A click on an empty part of the page takes the focus out of a field, while Tab does not stop
    // on the page itself.
    setFocusPolicy(Qt::ClickFocus);

    auto* events = new QGroupBox(QStringLiteral("Date && Time Events"));
    auto* grid = new QGridLayout(events);
    grid->addWidget(new QLabel(QStringLiteral("Latch")), 0, 1, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("On")), 0, 2, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("Off")), 0, 3, Qt::AlignHCenter);
    // Events are numbered from 1 in the arrays and in calls to the calendar, but shown and named
    // with 60 added: n = 3 is the row labelled 63, with "onMoment63" and "latch63". The lambdas
    // below copy n or i, because the loop variables are gone by the time they run.
    for (int n = 1; n <= CalendarEditor::Count; ++n) {
        const auto i = static_cast<std::size_t>(n);
        auto* on = new QLineEdit;
        auto* off = new QLineEdit;
        auto* latch = new QCheckBox;
        on->setObjectName(QStringLiteral("onMoment%1").arg(60 + n));
        off->setObjectName(QStringLiteral("offMoment%1").arg(60 + n));
        latch->setObjectName(QStringLiteral("latch%1").arg(60 + n));
        // Measured with a full date and time in the field's own font, so that a complete moment
        // fits without scrolling.
        for (QLineEdit* e : {on, off})
            e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000    00:00")) + 16);
        grid->addWidget(new QLabel(QString::number(60 + n)), n, 0);
        grid->addWidget(latch, n, 1, Qt::AlignHCenter);
        grid->addWidget(on, n, 2);
        grid->addWidget(off, n, 3);
        on_[i] = on;
        off_[i] = off;
        latch_[i] = latch;

        bindLineEdit(on, calendar_.fields().dateOn[i]);
        bindLineEdit(off, calendar_.fields().dateOff[i]);
        filterWithTestKey(on);
        filterWithTestKey(off);
        // The pickers later hand over a date or time without an event number, so the calendar has
        // to know from this click which field is meant.
        onLeftClick(on, [this, n] { calendar_.selectDateField(DateControl::OnField, n); });
        onLeftClick(off, [this, n] { calendar_.selectDateField(DateControl::OffField, n); });
        // The tick changes first; the calendar's click rule runs with it.
        connect(latch, &QCheckBox::clicked, this, [this, i](bool ticked) { calendar_.fields().latch[i].set(ticked); });
        // Brings a change made elsewhere to the check box. The signals are blocked because this
        // tick comes from the field and is no action of the user's.
        calendar_.fields().latch[i].watch([this, i] {
            const QSignalBlocker block(latch_[i]);
            latch_[i]->setChecked(calendar_.fields().latch[i].checked());
        });
        // Takes over the tick the field already holds, without waiting for a change to it.
        latch->setChecked(calendar_.fields().latch[i].checked());
    }

    auto* select = new QGroupBox(QStringLiteral("Select Date && Time"));
    auto* pickers = new QVBoxLayout(select);
    datePicker_->setObjectName(QStringLiteral("datePicker"));
    datePicker_->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    datePicker_->setCalendarPopup(true);
    timePicker_->setObjectName(QStringLiteral("timePicker"));
    timePicker_->setDisplayFormat(QStringLiteral("HH:mm"));
    filterWithTestKey(datePicker_);
    filterWithTestKey(timePicker_);
    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Set Date")), 0, 0);
    form->addWidget(datePicker_, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Set Time")), 1, 0);
    form->addWidget(timePicker_, 1, 1);
    pickers->addLayout(form);
    auto* instruction = new QLabel(shownCaption(
        QStringLiteral("Click inside the 'Date && Time Event' you want to set, then use 'Set Date' and 'Set' Time'.")));
    instruction->setWordWrap(true);
    pickers->addWidget(instruction);
    notice_->setObjectName(QStringLiteral("latchNotice"));
    notice_->setAutoFillBackground(true);
    QPalette yellow = notice_->palette();
    // The text colour is set together with the background, so that a dark theme's light text does
    // not end up on yellow.
    yellow.setColor(QPalette::Window, Qt::yellow);
    yellow.setColor(QPalette::WindowText, Qt::black);
    notice_->setPalette(yellow);
    notice_->setAlignment(Qt::AlignCenter);
    notice_->setWordWrap(true);
    // Its room is kept while it is hidden, so nothing below it moves.
    QSizePolicy keepRoom = notice_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    notice_->setSizePolicy(keepRoom);
    pickers->addWidget(notice_);
    notice_->hide();
    auto* buttons = new QHBoxLayout;
    now_->setObjectName(QStringLiteral("timeNowButton"));
    helpButton_->setObjectName(QStringLiteral("timeHelpButton"));
    buttons->addWidget(now_);
    buttons->addWidget(helpButton_);
    pickers->addLayout(buttons);
    pickers->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(events, 3);
    layout->addWidget(select, 2);

    // dateChanged fires for setDate as well as for the user, so the flag tells the two apart;
    // without it showState would report the calendar's own date back as a pick.
    connect(datePicker_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!showing_)
            calendar_.datePicked(d);
    });
    connect(timePicker_, &QTimeEdit::timeChanged, this, [this](const QTime& t) {
        if (!showing_)
            calendar_.timePicked(t);
    });
    connect(now_, &QPushButton::clicked, this, [this] { calendar_.showTimeNow(); });
    connect(helpButton_, &QPushButton::clicked, this, [this] { help_.showBeside(window()); });
    // Nothing has to happen when the focus enters this page; only its leaving is passed on.
    focusWatch_ = new PageFocusWatch(this, [] {}, [this] { pageLeft(); });
    calendar_.watch([this] { showState(); });
    // Runs last because showState uses every row, the notice and both pickers.
    showState();
}

// Copies the calendar's state to the widgets and can be run at any time after construction. The
// notice is switched only when "hidden" equals "should be visible", as both being true or both
// false means that it is in the wrong state.
void DatesPage::showState()
{
    const QColor selection = colourFromText(QString::fromLatin1(CalendarEditor::SelectionColour));
    for (int n = 1; n <= CalendarEditor::Count; ++n) {
        const auto i = static_cast<std::size_t>(n);
        paintFieldBackground(on_[i], calendar_.dateFieldHighlighted(n) ? selection : QColor());
        // On and Off fields share one numbering, with Off fields 10 higher: for event 63 the On
        // field is 3 and the Off field 13.
        paintFieldBackground(off_[i], calendar_.dateFieldHighlighted(10 + n) ? selection : QColor());
        off_[i]->setEnabled(calendar_.offFieldEnabled(n));
    }
    // isHidden: the notice's own state, whether or not the page is on screen.
    if (notice_->isHidden() == calendar_.latchNoticeVisible())
        notice_->setVisible(calendar_.latchNoticeVisible());
    paintFieldBackground(datePicker_, selection);
    paintFieldBackground(timePicker_, selection);
    // Setting a picker from the program is no change of the picker.
    showing_ = true;
    // Written only when it differs, so a date the picker already shows does not disturb the
    // section being edited.
    if (datePicker_->date() != calendar_.datePicker())
        datePicker_->setDate(calendar_.datePicker());
    if (timePicker_->time() != calendar_.timePicker())
        timePicker_->setTime(calendar_.timePicker());
    // Cleared only after both pickers are written; from here on their changes count as the user's
    // again.
    showing_ = false;
}

// The focus goes to the page itself and not to a field, so no field takes keys until the user
// chooses one.
void DatesPage::pageShown()
{
    setFocus(Qt::OtherFocusReason);
}

// Names the page as the selected control, with no event number, in place of the field chosen
// before.
void DatesPage::pageLeft()
{
    calendar_.selectDateField(DateControl::Page);
}

// Does not run pageLeft itself; the focus watch is told and holds the callback for it.
void DatesPage::pageHidden()
{
    focusWatch_->pageHidden();
}

} // namespace zendrell::ui
