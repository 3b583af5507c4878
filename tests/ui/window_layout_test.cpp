// The main window keeps its size and its layout whatever it shows: the
// "Outputs Disabled" notice, long labels, the port text beside the scan rate,
// at the usual font size and at twice it.
#include "window_rig.h"

#include "host/port_status.h"
#include "ui/pages/controller_page.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/event_log_view.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// The window shown at its start size for the font scaled by `scale`.
void showAtScale(ui::MainWindow& w, double scale)
{
    QFont font = w.font();
    font.setPointSizeF(font.pointSizeF() * scale);
    w.setFont(font);
    w.show();
    settle();
    w.resize(w.size().expandedTo(w.minimumSizeHint()));
    settle();
}

TEST(WindowLayout, TheOutputsDisabledNoticeTakesItsPlaceWithoutResizingTheWindow)
{
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        WindowRig rig;
        ui::MainWindow& w = rig.window;
        // A stand-in for the simulated port's switches across the foot of the
        // page, as in the program: the window opens at its smallest height.
        auto* panel = new QWidget;
        panel->setMinimumHeight(w.fontMetrics().height() * 4);
        w.setSimulatedPortPanel(panel);
        showAtScale(w, scale);
        const QSize size = w.size();
        const QPoint close = w.closeButton()->mapTo(&w, QPoint());
        const QRect log = w.controllerPage()->logView()->geometry();
        QLabel* notice = w.controllerPage()->outputsDisabledLabel();
        for (const bool shown : {true, false}) {
            SCOPED_TRACE(shown);
            rig.session.portMenu().toggleOutputsDisabled();
            settle();
            ASSERT_EQ(notice->isVisible(), shown);
            EXPECT_EQ(w.size(), size);
            EXPECT_EQ(w.closeButton()->mapTo(&w, QPoint()), close);
            EXPECT_EQ(w.controllerPage()->logView()->geometry(), log);
        }
        // Shown whole, below the output panel.
        rig.session.portMenu().toggleOutputsDisabled();
        settle();
        EXPECT_GE(notice->width(), notice->fontMetrics().horizontalAdvance(notice->text()));
        EXPECT_GE(notice->height(), notice->fontMetrics().height());
        EXPECT_GT(notice->y(), w.controllerPage()->outputLabel(8)->parentWidget()->geometry().bottom());
    }
}

TEST(WindowLayout, LongLabelsAreCutInTheirFixedPlaceWithTheWholeTextInTheHint)
{
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        WindowRig rig;
        ui::MainWindow& w = rig.window;
        showAtScale(w, scale);
        ui::ControllerPage* page = w.controllerPage();
        const QRect log = page->logView()->geometry();
        const QSize size = w.size();
        const int captionWidth = page->inputLabel(1)->width();
        EXPECT_GE(captionWidth, 153);
        // Thirty of the widest letter (the field's limit), and a label of a
        // program file, which has no limit.
        for (const QString& text : {QString(30, QLatin1Char('W')), QString(2047, QLatin1Char('M'))}) {
            SCOPED_TRACE(text.size());
            rig.setup.inputLabels[1].set(text);
            rig.setup.outputLabels[8].set(text);
            // The captions follow the fields when the Controller page is entered.
            w.tabs()->setCurrentIndex(static_cast<int>(Page::LabelsEvents));
            w.tabs()->setCurrentIndex(static_cast<int>(Page::Controller));
            settle();
            for (QLabel* caption : {page->inputLabel(1), page->outputLabel(8)}) {
                SCOPED_TRACE(caption->objectName().toStdString());
                EXPECT_EQ(caption->text(), text);
                EXPECT_EQ(caption->toolTip(), text);
                EXPECT_EQ(caption->width(), captionWidth);
                auto* elided = dynamic_cast<ui::ElidedLabel*>(caption);
                ASSERT_TRUE(elided);
                EXPECT_TRUE(elided->elided());
            }
            EXPECT_EQ(page->logView()->geometry(), log);
            EXPECT_EQ(w.size(), size);
        }
    }
}

TEST(WindowLayout, ThePortTextAndTheScanRateBothFitAtTheSmallestWidth)
{
    PortStatus status;
    status.address = 632;
    status.backend = PortStatus::Backend::Simulated;
    status.device = QStringLiteral("/run/user/1000/zendrell/port-632");
    status.reason = QStringLiteral("no parallel port with this address");
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        WindowRig rig;
        ui::MainWindow& w = rig.window;
        showAtScale(w, scale);
        w.setPortStatus(status);
        w.resize(w.minimumSizeHint());
        settle();
        const int smallest = w.width();
        auto* port = dynamic_cast<ui::ElidedLabel*>(w.portStatusLabel());
        ASSERT_TRUE(port);
        QLabel* rate = w.scanRateLabel();
        // A run shows its scan rate; the widest text it gives on a fast machine
        // is then put in its place.
        rig.setup.code.set(QStringLiteral("input 1 out 2"));
        bool sawRate = false;
        rig.onYield = [&](long n) {
            rig.clock.advanceNs(100'000);
            if (n == 6000) {
                sawRate = rate->isVisible() && !rate->text().isEmpty();
                rate->setText(QStringLiteral("1\u00a0234\u00a0567 scans/s, last scan 850 ns"));
                settle();
                EXPECT_FALSE(port->elided()) << port->text().toStdString();
                EXPECT_GE(rate->contentsRect().width(), rate->fontMetrics().horizontalAdvance(rate->text()));
                EXPECT_LE(port->geometry().right(), rate->geometry().left());
                EXPECT_LE(rate->geometry().right(), w.statusBar()->width());
                EXPECT_EQ(w.width(), smallest);
            }
        };
        rig.stopAfter = 6500;
        QTest::mouseClick(w.runButton(), Qt::LeftButton);
        EXPECT_TRUE(sawRate);
        EXPECT_EQ(port->toolTip(), statusLine(status));
    }
}

} // namespace
} // namespace zendrell::test
