// Tab and Shift+Tab move the focus out of every control of the window.
#include "window_rig.h"

#include "ui/timers_counters_page.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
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

} // namespace
} // namespace zendrell::test
