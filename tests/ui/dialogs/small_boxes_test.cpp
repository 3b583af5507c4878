/*
 * Checks the information box and the about box in two ways: as built, by the places, sizes and
 * texts of their parts, and as opened over a main window at a known position. Opening is modal, so
 * whileOpen queues a callback that records the box from inside its event loop and then closes it
 * by its OK button. The plain function that turns outer bounds into a client size is tested on its
 * own.
 */
#include "ui/dialogs/about_box.h"
#include "ui/dialogs/box_bounds.h"
#include "ui/dialogs/information_box.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

// What a box looked like while it was open.
struct Seen {
    bool visible = false;
    bool modal = false;
    QPoint pos;
    QSize size;  // frame included
    QString title;
};

// Opens `box` with `show`, records it once it is up, then runs `close`.
Seen whileOpen(QDialog& box, const std::function<void()>& show, const std::function<void()>& close)
{
    // Must be queued before show() is called, because show() returns only when the box has closed.
    // The callback fills the local record by reference during that call.
    Seen seen;
    QTimer::singleShot(0, &box, [&] {
        seen.visible = box.isVisible();
        seen.modal = QApplication::activeModalWidget() == &box;
        seen.pos = box.pos();
        // frameGeometry() counts title bar and borders where the platform draws them, while size()
        // would give the client area alone.
        seen.size = box.frameGeometry().size();
        seen.title = box.windowTitle();
        close();
    });
    show();
    return seen;
}

// Qt adds default buttons unless CustomizeWindowHint is set, so that flag and the title are
// required and the four button flags must be absent.
bool hasNoTitleBarButtons(const QWidget& w)
{
    const Qt::WindowFlags f = w.windowFlags();
    return f.testFlag(Qt::CustomizeWindowHint) && f.testFlag(Qt::WindowTitleHint) &&
           !f.testFlag(Qt::WindowCloseButtonHint) && !f.testFlag(Qt::WindowMinimizeButtonHint) &&
           !f.testFlag(Qt::WindowMaximizeButtonHint) && !f.testFlag(Qt::WindowContextHelpButtonHint);
}

class SmallBoxesTest : public ::testing::Test {
protected:
    QWidget mainWindow;

    void SetUp() override
    {
        mainWindow.resize(600, 400);
        // The positions expected of the boxes are this corner plus their offset, so a change here
        // changes them too.
        mainWindow.move(70, 50);
        mainWindow.show();
    }
};

TEST_F(SmallBoxesTest, InformationBoxAsDrawn)
{
    ui::InformationBox box(&mainWindow);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Information"));
    EXPECT_TRUE(hasNoTitleBarButtons(box));
    // The drawn client area: bounds of 235 by 100 less a frame of 8 by 31, the same sum as in the
    // BoxBounds test.
    EXPECT_EQ(box.size(), QSize(227, 69));
    EXPECT_EQ(box.textArea()->geometry(), QRect(16, 8, 153, 57));
    EXPECT_TRUE(box.textArea()->wordWrap());
    EXPECT_EQ(box.okButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(box.okButton()->geometry(), QRect(192, 32, 25, 25));
    EXPECT_FALSE(box.isVisible());
}

TEST_F(SmallBoxesTest, InformationBoxShowsItsTextModallyWhereItIsPlacedUntilOk)
{
    ui::InformationBox box(&mainWindow);
    const QString hint = QStringLiteral("Hover mouse over d0 to d7 for PC parallel port pin numbers");
    box.setText(hint);
    // The place is an offset from the window's corner: (70, 50) + (10, 100) = (80, 150). The size
    // is that of the whole box with its frame.
    box.placeOver(&mainWindow, QPoint(10, 100), QSize(235, 100));
    const Seen seen = whileOpen(box, [&] { box.showModally(); },
                                [&] { QTest::mouseClick(box.okButton(), Qt::LeftButton); });
    EXPECT_TRUE(seen.visible);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.pos, QPoint(80, 150));
    EXPECT_EQ(seen.size, QSize(235, 100));
    EXPECT_FALSE(box.isVisible());

    // The whole text has room in its area, in whatever type the desktop uses.
    QLabel* text = box.textArea();
    EXPECT_EQ(text->text(), hint);
    EXPECT_EQ(text->x(), 16);
    EXPECT_EQ(text->width(), 153);
    // With word wrap on, the height needed depends on the width, so the hint is measured at the
    // label's fixed width of 153.
    EXPECT_LE(text->heightForWidth(153), text->height());
    EXPECT_LE(text->geometry().bottom(), 100);

    // Shown again, it keeps its text and place.
    mainWindow.move(200, 60);
    const Seen again = whileOpen(box, [&] { box.showModally(); }, [&] { box.okButton()->click(); });
    EXPECT_EQ(again.pos, QPoint(80, 150));
    EXPECT_EQ(box.text(), hint);
}

TEST(BoxBounds, TheClientAreaIsTheBoundsLessTheFrame)
{
    EXPECT_EQ(ui::clientSizeForBounds(QSize(235, 100), QSize(8, 31)), QSize(227, 69));
    EXPECT_EQ(ui::clientSizeForBounds(QSize(235, 100), QSize(0, 0)), QSize(235, 100));
    // A frame larger than the bounds would give -10 by -30; the result is held at 1 by 1.
    EXPECT_EQ(ui::clientSizeForBounds(QSize(10, 10), QSize(20, 40)), QSize(1, 1));
}

TEST_F(SmallBoxesTest, AboutBoxAsDrawn)
{
    ui::AboutBox box(&mainWindow);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About...."));
    EXPECT_TRUE(hasNoTitleBarButtons(box));
    EXPECT_EQ(box.nameLabel()->text(), QStringLiteral("Zendrell Parallel Port Controller"));
    EXPECT_TRUE(box.nameLabel()->font().bold());
    EXPECT_GT(box.nameLabel()->font().pointSizeF(), box.font().pointSizeF());
    EXPECT_EQ(box.nameLabel()->pos(), QPoint(16, 8));
    EXPECT_EQ(box.nameLabel()->width(), 249);
    EXPECT_EQ(box.versionLabel()->text(), QStringLiteral("Version 3.0"));
    EXPECT_EQ(box.versionLabel()->x(), 16);
    EXPECT_EQ(box.pictureLabel()->size(), QSize(32, 32));
    EXPECT_EQ(box.pictureLabel()->x(), 112);
    EXPECT_EQ(box.okButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(box.okButton()->size(), QSize(75, 25));
    EXPECT_EQ(box.okButton()->x(), 224);

    // The name stands on one line above the version, and the rows keep
    // their distances from one another.
    const QLabel* name = box.nameLabel();
    EXPECT_LE(name->heightForWidth(249), name->height());
    EXPECT_LE(name->geometry().bottom(), box.versionLabel()->y());
    // The larger bold name may need more height than was drawn, depending on the font. dy is how
    // far the version line moved below its drawn y of 35, and the rows beneath and the box itself
    // must move or grow by the same amount.
    const int dy = box.versionLabel()->y() - 35;
    EXPECT_GE(dy, 0);
    EXPECT_EQ(box.pictureLabel()->y(), 40 + dy);
    EXPECT_EQ(box.okButton()->y(), 80 + dy);
    EXPECT_EQ(box.size(), QSize(323, 126 + dy));
}

TEST_F(SmallBoxesTest, AboutBoxOpensModallyBelowTheWindowCornerUntilOk)
{
    ui::AboutBox box(&mainWindow);
    // Read before opening, since the expected height of the whole box grows with it.
    const int dy = box.versionLabel()->y() - 35;
    const Seen seen = whileOpen(box, [&] { box.showOver(&mainWindow); },
                                [&] { QTest::mouseClick(box.okButton(), Qt::LeftButton); });
    EXPECT_TRUE(seen.visible);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.title, QStringLiteral("About...."));
    // The window's corner (70, 50) plus an offset of (50, 100).
    EXPECT_EQ(seen.pos, QPoint(120, 150));
    EXPECT_EQ(seen.size, QSize(330, 150 + dy));
    EXPECT_FALSE(box.isVisible());
}

} // namespace
} // namespace zendrell::test
