// The Dates and Daily Events pages in the real window: what counts as the
// focus leaving a page, and the selection, its highlight and the field the
// pickers write staying together.
#include "ui/window_rig.h"

#include "ui/pages/daily_page.h"
#include "ui/pages/dates_page.h"
#include "ui/dialogs/time_help_box.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {



class CalendarFocusTest : public ::testing::Test {
protected:
    CalendarFocusTest()
    {
        w.show();
        w.activateWindow();
    }

    void showPage(Page page) { w.tabs()->setCurrentIndex(static_cast<int>(page)); }

    // Opens the File menu with the mouse and closes it with Escape, which
    // leaves the menu bar holding the focus (keyboard mode).
    void openAndEscapeFileMenu()
    {
        const QRect file = w.menuBar()->actionGeometry(w.fileMenu()->menuAction());
        QTest::mouseClick(w.menuBar(), Qt::LeftButton, {}, file.center());
        ASSERT_TRUE(w.fileMenu()->isVisible());
        QTest::keyClick(w.fileMenu(), Qt::Key_Escape);
        ASSERT_FALSE(w.fileMenu()->isVisible());
        ASSERT_TRUE(w.menuBar()->hasFocus());
    }

    // The highlighted start fields of the Daily Events page.
    std::vector<int> dailyHighlights() const
    {
        std::vector<int> out;
        for (int n = 1; n <= 8; ++n)
            if (rig->session.calendar().startFieldHighlighted(n))
                out.push_back(n);
        return out;
    }
    std::vector<int> dateHighlights() const
    {
        std::vector<int> out;
        for (int s : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18})
            if (rig->session.calendar().dateFieldHighlighted(s))
                out.push_back(s);
        return out;
    }
    QString dayStart(int n) const { return rig->session.calendar().fields().dayStart[static_cast<std::size_t>(n)].text(); }

    std::unique_ptr<WindowRig> rig = std::make_unique<WindowRig>();
    ui::MainWindow& w = rig->window;
    Controller& c = rig->controller;
};

TEST_F(CalendarFocusTest, AMenuOrABoxTakingTheFocusIsNotLeavingTheDailyEventsPage)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    showPage(Page::DailyEvents);
    ui::DailyPage* page = w.dailyPage();
    QTest::mouseClick(page->startField(4), Qt::LeftButton);
    ASSERT_EQ(rig->session.calendar().dateSelection(), 4);

    openAndEscapeFileMenu();
    EXPECT_EQ(rig->session.calendar().dateSelection(), 4);
    EXPECT_EQ(dailyHighlights(), std::vector<int>{4});
    // The user comes back from the menu bar to the picker.
    page->dailyTime()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(rig->session.calendar().dateSelection(), 4);
    page->dailyTime()->setTime(QTime(6, 15));
    EXPECT_EQ(dayStart(4), QStringLiteral("06:15"));
    EXPECT_NE(dayStart(1), QStringLiteral("06:15"));

    // Another window holding the focus for a while.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(rig->session.calendar().dateSelection(), 4);
    EXPECT_EQ(dailyHighlights(), std::vector<int>{4});

    // Another control of the window: that is leaving.
    w.tabs()->tabBar()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(rig->session.calendar().dateSelection(), 1);
    EXPECT_EQ(dailyHighlights(), std::vector<int>{1});
}

TEST_F(CalendarFocusTest, AMenuOrTheHelpBoxTakingTheFocusIsNotLeavingTheDatesPage)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    showPage(Page::Dates);
    ui::DatesPage* page = w.datesPage();
    QTest::mouseClick(page->onField(2), Qt::LeftButton);
    ASSERT_EQ(dateHighlights(), std::vector<int>{2});

    openAndEscapeFileMenu();
    EXPECT_EQ(rig->session.calendar().dateSelection(), 2);
    EXPECT_EQ(dateHighlights(), std::vector<int>{2});

    QTest::mouseClick(page->helpButton(), Qt::LeftButton);
    ASSERT_TRUE(w.timeHelpBox()->isVisible());
    w.timeHelpBox()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.timeHelpBox()));
    QTest::mouseClick(w.timeHelpBox()->okButton(), Qt::LeftButton);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(dateHighlights(), std::vector<int>{2});
    page->timePicker()->setFocus(Qt::MouseFocusReason);
    page->timePicker()->setTime(QTime(21, 40));
    EXPECT_EQ(rig->session.calendar().fields().dateOn[2].text(), QStringLiteral("01/06/2026    21:40"));

    // Leaving for another control: no highlight, and the pickers write nothing.
    w.tabs()->tabBar()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(dateHighlights(), std::vector<int>{});
    EXPECT_EQ(rig->session.calendar().dateSelection(), 0);
    page->timePicker()->setFocus(Qt::MouseFocusReason);
    page->timePicker()->setTime(QTime(22, 50));
    EXPECT_EQ(rig->session.calendar().fields().dateOn[2].text(), QStringLiteral("01/06/2026    21:40"));
}

TEST_F(CalendarFocusTest, APageChangeWhileTheMenuBarHoldsTheFocusLeavesThePage)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    showPage(Page::DailyEvents);
    QTest::mouseClick(w.dailyPage()->startField(4), Qt::LeftButton);
    openAndEscapeFileMenu();
    showPage(Page::Dates);
    ASSERT_EQ(rig->session.calendar().dateSelection(), 0);
    // From the menu bar to the Dates page's picker: the Daily Events page
    // was left with the page change, not now.
    QTimeEdit* picker = w.datesPage()->timePicker();
    picker->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(rig->session.calendar().dateSelection(), 0);
    const QString on1 = rig->session.calendar().fields().dateOn[1].text();
    picker->setTime(QTime(23, 5));
    EXPECT_EQ(rig->session.calendar().fields().dateOn[1].text(), on1);
}

} // namespace
} // namespace zendrell::test
