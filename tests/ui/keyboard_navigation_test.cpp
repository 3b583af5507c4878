// Tab and Shift+Tab move the focus out of every control of the window.
#include "window_rig.h"

#include "ui/pages/daily_page.h"
#include "ui/widgets/minutes_box.h"
#include "ui/pages/timers_counters_page.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {



class KeyboardNavigationTest : public ::testing::Test {
protected:
    KeyboardNavigationTest()
    {
        w.show();
        w.activateWindow();
    }

    // Presses the key at the focus up to `tries` times (a date picker steps
    // through its sections first); true when the focus has left `control`.
    static bool leaves(QWidget* control, Qt::Key key, Qt::KeyboardModifiers modifiers = {}, int tries = 4)
    {
        for (int i = 0; i < tries; ++i) {
            QWidget* at = QApplication::focusWidget();
            if (!at)
                return false;
            QTest::keyClick(at, key, modifiers);
            QWidget* now = QApplication::focusWidget();
            if (now != control && !control->isAncestorOf(now))
                return true;
        }
        return false;
    }

    std::unique_ptr<WindowRig> rig = std::make_unique<WindowRig>();
    ui::MainWindow& w = rig->window;
    Controller& c = rig->controller;
};

TEST_F(KeyboardNavigationTest, TabLeavesThePresetFieldsAndTypesNothingIntoThem)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.tabs()->setCurrentIndex(static_cast<int>(Page::TimersCounters));
    ui::TimersCountersPage* page = w.timersCountersPage();
    for (QLineEdit* edit : {page->timerPreset(4), page->counterPreset(2), page->flash()}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        edit->setText(QStringLiteral("1000"));
        QTest::mouseClick(edit, Qt::LeftButton);
        ASSERT_TRUE(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_Tab);
        EXPECT_FALSE(edit->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
        edit->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(edit, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_FALSE(edit->hasFocus());
        EXPECT_EQ(edit->text(), QStringLiteral("1000"));
    }
}

TEST_F(KeyboardNavigationTest, TabLeavesTheCodeEditorWithoutWritingATab)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.tabs()->setCurrentIndex(static_cast<int>(Page::ProgramCode));
    rig->setup.code.set(QStringLiteral("out 1"));
    w.codeEditor()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(w.codeEditor(), Qt::Key_Tab);
    EXPECT_FALSE(w.codeEditor()->hasFocus());
    EXPECT_EQ(rig->setup.code.text(), QStringLiteral("out 1"));
}

TEST_F(KeyboardNavigationTest, NoControlOfAnyPageKeepsTheFocusFromTabOrShiftTab)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    int checked = 0;
    for (int index = 0; index < w.tabs()->count(); ++index) {
        w.tabs()->setCurrentIndex(index);
        const QList<QWidget*> controls = w.tabs()->widget(index)->findChildren<QWidget*>();
        for (QWidget* control : controls) {
            if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisible() || !control->isEnabled()
                || control->focusProxy())
                continue;
            ++checked;
            SCOPED_TRACE(QStringLiteral("page %1, %2 %3")
                             .arg(index)
                             .arg(QString::fromLatin1(control->metaObject()->className()), control->objectName())
                             .toStdString());
            for (const bool back : {false, true}) {
                control->setFocus(Qt::MouseFocusReason);
                // Entering the Daily Events page moves the focus to its
                // "Time Now"; the second call puts it back.
                control->setFocus(Qt::MouseFocusReason);
                ASSERT_TRUE(control->hasFocus());
                EXPECT_TRUE(back ? leaves(control, Qt::Key_Backtab, Qt::ShiftModifier) : leaves(control, Qt::Key_Tab))
                    << (back ? "Shift+Tab" : "Tab");
            }
        }
    }
    EXPECT_GT(checked, 60); // the fields, boxes, pickers and buttons of seven pages
}

// Whether `control` or a part of it had the focus.
bool reached(const QList<QWidget*>& focused, const QWidget* control)
{
    for (const QWidget* f : focused) {
        if (f == control || control->isAncestorOf(f))
            return true;
    }
    return false;
}

TEST_F(KeyboardNavigationTest, TabWalksThroughTheDailyEventsPageAfterTheFocusCameWithThePage)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ui::DailyPage* page = w.dailyPage();
    // The page shown with the focus in the page before it: "Time Now" gets it.
    w.tabs()->setCurrentIndex(static_cast<int>(Page::TimersCounters));
    w.timersCountersPage()->flash()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(w.currentPage(), Page::DailyEvents);
    EXPECT_TRUE(page->timeNowButton()->hasFocus());

    // From there Tab goes round the window and through every control of the
    // page, the picker included.
    QList<QWidget*> focused;
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        focused << QApplication::focusWidget();
    }
    EXPECT_TRUE(reached(focused, w.closeButton()));
    EXPECT_TRUE(reached(focused, w.tabs()->tabBar()));
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(reached(focused, page->startField(n)));
        EXPECT_TRUE(reached(focused, page->minutesBox(n)));
    }
    EXPECT_TRUE(reached(focused, page->dailyTime()));
}

TEST_F(KeyboardNavigationTest, TheClickThatBringsTheFocusBackToTheDailyPickerKeepsItForTheDigits)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ui::DailyPage* page = w.dailyPage();
    w.tabs()->setCurrentIndex(static_cast<int>(Page::DailyEvents));
    QTimeEdit* picker = page->dailyTime();
    auto* edit = picker->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    // The focus left the page with Tab, onto the bottom row, or was put
    // outside it (the Stop button of a run just stopped).
    struct Case {
        const char* name;
        std::function<void()> leave;
        const char* typed;
        int hour;
    };
    const Case cases[] = {
        {"Tab from the picker", [&] {
             picker->setFocus(Qt::MouseFocusReason);
             ASSERT_TRUE(leaves(page, Qt::Key_Tab, {}, 10));
         }, "07", 7},
        {"a click outside", [&] { w.closeButton()->setFocus(Qt::MouseFocusReason); }, "19", 19},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.leave();
        ASSERT_FALSE(page->isAncestorOf(QApplication::focusWidget()));
        // The hours, at the left of the picker's text.
        QPoint hours;
        for (int x = 0; x < edit->width() && hours.isNull(); ++x) {
            if (edit->cursorPositionAt(QPoint(x, edit->height() / 2)) == 1)
                hours = QPoint(x, edit->height() / 2);
        }
        ASSERT_FALSE(hours.isNull());
        QTest::mouseClick(edit, Qt::LeftButton, {}, hours);
        EXPECT_TRUE(picker->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(k.typed));
        EXPECT_EQ(picker->time().hour(), k.hour);
        // Entering the page selected event 71, which takes the picked time.
        EXPECT_EQ(rig->setup.calendar.dayStart[1].text(), picker->time().toString(QStringLiteral("hh:mm")));
    }
}

TEST_F(KeyboardNavigationTest, CtrlTabChangesThePageWhereverTheFocusIs)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const int pages = w.tabs()->count();
    // A control of the current page, the bottom row's buttons, the tab bar.
    struct Case {
        Page page;
        std::function<QWidget*()> control;
    };
    const Case cases[] = {
        {Page::Controller, [&] { return static_cast<QWidget*>(w.runButton()); }},
        {Page::Controller, [&] { return static_cast<QWidget*>(w.clearLogButton()); }},
        {Page::Controller, [&] { return static_cast<QWidget*>(w.closeButton()); }},
        {Page::ProgramCode, [&] { return static_cast<QWidget*>(w.codeEditor()); }},
        {Page::ProgramCode, [&] { return static_cast<QWidget*>(w.closeButton()); }},
        {Page::TimersCounters, [&] { return static_cast<QWidget*>(w.timersCountersPage()->flash()); }},
        {Page::QuickHelp, [&] { return static_cast<QWidget*>(w.closeButton()); }},
        {Page::Controller, [&] { return static_cast<QWidget*>(w.tabs()->tabBar()); }},
    };
    for (const Case& k : cases) {
        const int index = static_cast<int>(k.page);
        w.tabs()->setCurrentIndex(index);
        QWidget* control = k.control();
        SCOPED_TRACE(QStringLiteral("page %1, %2").arg(index).arg(control->objectName()).toStdString());
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        QTest::keyClick(control, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(w.tabs()->currentIndex(), (index + 1) % pages);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(w.tabs()->currentIndex(), index);
    }
    // Tab from the code editor, then Ctrl+Tab from wherever it landed.
    w.tabs()->setCurrentIndex(static_cast<int>(Page::ProgramCode));
    w.codeEditor()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(w.codeEditor(), Qt::Key_Tab);
    ASSERT_FALSE(w.codeEditor()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w.currentPage(), Page::LabelsEvents);
}

} // namespace
} // namespace zendrell::test
