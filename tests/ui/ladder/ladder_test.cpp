#include "ui/window_rig.h"

#include "ui/ladder/ladder_diagram.h"
#include "ui/ladder/ladder_painter.h"
#include "ui/ladder/ladder_window.h"
#include "ui/widgets/lamp.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

using ui::LadderContact;
using ui::LadderWire;

const QString Mixed = QStringLiteral("; the latch\ninput 1 and not input 2 or input 3 and input 4 out 9");

// The rungs of a program with the points as a rig holds them after a run.
ui::LadderDiagram diagramAfterRun(Rig& rig, const QString& code, bool live)
{
    rig.run(code, 400);
    return ui::ladderDiagram(explainProgram(rig.controller), codeLines(code), rig.session.fields(), live);
}

// "and" in series, "not" normally closed, "or" a branch below around all
// before it; the coil at the right with its family.
TEST(Ladder, AMixedRuleIsSeriesContactsWithABranchAroundWhatCameBefore)
{
    Rig rig;
    rig.session.fields().inputLabels[1].set(QStringLiteral("Start"));
    rig.setInputs({3, 4});
    const ui::LadderDiagram d = diagramAfterRun(rig, Mixed, true);
    ASSERT_EQ(d.rungs.size(), 1u);
    const ui::LadderRung& r = d.rungs[0];
    EXPECT_EQ(r.line, 1);
    EXPECT_EQ(r.caption, QStringList{QStringLiteral("the latch")});
    ASSERT_EQ(r.contacts.size(), 4u);
    auto at = [](const LadderContact& c) { return std::tuple(c.column, c.row, c.normallyClosed, c.name); };
    EXPECT_EQ(at(r.contacts[0]), std::tuple(0, 0, false, QStringLiteral("input 1")));
    EXPECT_EQ(at(r.contacts[1]), std::tuple(1, 0, true, QStringLiteral("input 2")));
    EXPECT_EQ(at(r.contacts[2]), std::tuple(0, 1, false, QStringLiteral("input 3")));
    EXPECT_EQ(at(r.contacts[3]), std::tuple(2, 0, false, QStringLiteral("input 4")));
    EXPECT_EQ(r.contacts[0].label, QStringLiteral("Start"));
    EXPECT_EQ(r.columns, 3);
    EXPECT_EQ(r.rows, 2);
    // The branch runs along its row to the join and up to the first row.
    EXPECT_EQ(r.wires, (std::vector<LadderWire>{{1, 1, 2, 1, true}, {2, 1, 2, 0, true}}));
    EXPECT_TRUE(r.hasCoil);
    EXPECT_EQ(r.coilName, QStringLiteral("latch 9"));
    EXPECT_EQ(r.coilFamily, QStringLiteral("latch"));

    // Inputs 3 and 4 on: input 1 is open, input 2 (closed contact) conducts
    // without power; the branch powers input 4 and the coil.
    auto power = [](const LadderContact& c) { return std::tuple(c.on, c.conducts, c.powerIn, c.powerOut); };
    EXPECT_EQ(power(r.contacts[0]), std::tuple(false, false, true, false));
    EXPECT_EQ(power(r.contacts[1]), std::tuple(false, true, false, false));
    EXPECT_EQ(power(r.contacts[2]), std::tuple(true, true, true, true));
    EXPECT_EQ(power(r.contacts[3]), std::tuple(true, true, true, true));
    EXPECT_TRUE(r.powerAtEnd);
    EXPECT_TRUE(r.coilOn);

    // Idle, nothing carries power.
    const ui::LadderDiagram idle = ui::ladderDiagram(explainProgram(rig.controller), codeLines(Mixed), rig.session.fields(), false);
    EXPECT_FALSE(idle.rungs[0].coilOn);
    EXPECT_FALSE(idle.rungs[0].wires[0].energised);
    EXPECT_FALSE(idle.rungs[0].contacts[2].conducts);
}

// The coil's family for every kind of target, and the rungs that drive
// nothing.
TEST(Ladder, CoilsNameTheirFamilyAndRungsWithoutOneSayWhy)
{
    Rig rig;
    rig.session.fields().outputLabels[4].set(QStringLiteral("Motor"));
    rig.session.fields().messages[2].set(QStringLiteral("Batch done"));
    const QString code = QStringLiteral("input 1 out 4\ninput 1 out 12\ninput 1 out 23\ninput 1 out 32\ninput 1 out 43\n"
                                        "input 1 out 52\ninput 1 out 91\ninput 1 and input 2\nor input 1 out 5\n"
                                        "input 1 foo out 2\n; the end");
    rig.setup.code.set(code);
    const ui::LadderDiagram d = ui::ladderDiagram(explainProgram(rig.controller), codeLines(code), rig.session.fields(), false);
    ASSERT_EQ(d.rungs.size(), 10u);
    const std::vector<std::pair<const char*, const char*>> coils = {
        {"output 4", "output"}, {"latch 12", "latch"}, {"timer 3", "timer"}, {"counter 2", "counter"},
        {"reset 3", "reset"},   {"message 2", "message"}, {"sound", "sound"}};
    for (std::size_t i = 0; i < coils.size(); ++i) {
        EXPECT_TRUE(d.rungs[i].hasCoil) << i;
        EXPECT_EQ(d.rungs[i].coilName, QString::fromUtf8(coils[i].first));
        EXPECT_EQ(d.rungs[i].coilFamily, QString::fromUtf8(coils[i].second));
    }
    EXPECT_EQ(d.rungs[0].coilLabel, QStringLiteral("Motor"));
    EXPECT_EQ(d.rungs[2].coilLabel, QStringLiteral("1000 ms"));
    EXPECT_EQ(d.rungs[5].coilLabel, QStringLiteral("Batch done"));
    EXPECT_EQ(d.rungs[7].ending, QStringLiteral("drives nothing"));
    // "or" first: a branch around a bare wire.
    EXPECT_EQ(d.rungs[8].wires.front(), (LadderWire{0, 0, 1, 0, false}));
    EXPECT_EQ(d.rungs[8].contacts.front().row, 1);
    EXPECT_EQ(d.rungs[9].ending, QStringLiteral("Run stops at this line"));
    EXPECT_EQ(d.trailingCaption, QStringList{QStringLiteral("the end")});
}

struct LadderWindowTest : ::testing::Test {
    WindowRig rig;
    ui::MainWindow& w = rig.window;

    ui::LadderWindow* open()
    {
        w.show();
        w.ladderAction()->trigger();
        ui::LadderWindow* l = w.ladderWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(l));
        return l;
    }
    static QColor pixel(ui::LadderView* v, QPoint at) { return v->grab().toImage().pixelColor(at); }
};

// During a run the energised wires and the lit coil take the lamp colour;
// stopped, they are ink again.
TEST_F(LadderWindowTest, PowerFlowShowsInTheLampColourDuringARun)
{
    rig.setup.code.set(Mixed + QStringLiteral("\ninput 2 out 3"));
    ui::LadderWindow* ladder = open();
    ui::LadderView* view = ladder->view();
    const QColor red = ui::Lamp::OnColour;
    QColor branchWire, coilWire, openWire;
    rig.setInputs({3, 4});
    rig.stopAfter = 200'000;
    rig.onYield = [&](long) {
        if (rig.controller.completedScans() == 2 && !branchWire.isValid()) {
            ladder->refresh();
            const ui::LadderGeometry& g = view->geometry();
            // The branch's wire between input 3 and the join, the wire to the
            // coil, the wire after the open input 1.
            branchWire = pixel(view, g.wirePoint(0, 1, 1) + QPoint(g.cellWidth() / 2, 0));
            coilWire = pixel(view, g.wirePoint(0, 3, 0) + QPoint(4, 0));
            openWire = pixel(view, g.wirePoint(1, 1, 0) - QPoint(4, 0));
            rig.controller.stop();
        }
    };
    QTest::mouseClick(w.runButton(), Qt::LeftButton);
    EXPECT_EQ(branchWire, red);
    EXPECT_EQ(coilWire, red);
    EXPECT_NE(openWire, red);
    EXPECT_TRUE(view->diagram().live);
    ladder->refresh();
    EXPECT_FALSE(view->diagram().live);
    const ui::LadderGeometry& g = view->geometry();
    EXPECT_NE(pixel(view, g.wirePoint(0, 1, 1) + QPoint(g.cellWidth() / 2, 0)), red);
    EXPECT_EQ(ladder->stateLabel()->text(), QStringLiteral("Stopped"));
}

// A click on a rung selects its line in the code; the arrow keys move from
// rung to rung, Enter shows the line on the Program Code page.
TEST_F(LadderWindowTest, ChoosingARungSelectsItsLineInTheCode)
{
    rig.setup.code.set(QStringLiteral("; first\ninput 1 out 2\n\ninput 2 out 3\ninput 3 out 4"));
    ui::LadderWindow* ladder = open();
    ui::LadderView* view = ladder->view();
    const ui::LadderGeometry& g = view->geometry();
    QTest::mouseClick(view, Qt::LeftButton, {}, g.rungRect(1).center());
    EXPECT_EQ(view->selectedRung(), 1);
    EXPECT_EQ(w.codeEditor()->textCursor().blockNumber(), 3);
    EXPECT_EQ(w.codeEditor()->textCursor().selectedText(), QStringLiteral("input 2 out 3"));
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(w.codeEditor()->textCursor().blockNumber(), 4);
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(w.codeEditor()->textCursor().blockNumber(), 1);
    EXPECT_EQ(w.currentPage(), Page::Controller);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(w.currentPage(), Page::ProgramCode);
    EXPECT_EQ(w.codeEditor()->textCursor().blockNumber(), 1);
}

// Zoom scales the drawing; a dark palette draws light ink on a dark base.
TEST_F(LadderWindowTest, ZoomsAndDrawsInALightAndADarkPalette)
{
    rig.setup.code.set(Mixed);
    ui::LadderWindow* ladder = open();
    ui::LadderView* view = ladder->view();
    const QSize atOne = view->size();
    QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_GT(view->zoom(), 1.0);
    view->setZoom(2.0);
    EXPECT_NEAR(view->width(), atOne.width() * 2, atOne.width() * 0.2);
    EXPECT_NEAR(view->height(), atOne.height() * 2, atOne.height() * 0.2);
    QTest::keyClick(view, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(view->zoom(), 1.0);

    for (bool dark : {false, true}) {
        QPalette p = view->palette();
        p.setColor(QPalette::Base, dark ? QColor(0x20, 0x22, 0x26) : Qt::white);
        p.setColor(QPalette::Text, dark ? QColor(0xe8, 0xe8, 0xe8) : Qt::black);
        view->setPalette(p);
        const QImage image = view->grab().toImage();
        const ui::LadderGeometry& g = view->geometry();
        const QColor background = image.pixelColor(2, 2);
        const QColor rail = image.pixelColor(g.rightRailX(), g.wirePoint(0, 0, 0).y());
        EXPECT_EQ(background.lightness() < 128, dark);
        EXPECT_GT(std::abs(rail.lightness() - background.lightness()), 120) << dark;
    }
}

// The drawing as SVG: dark ink on white, the names and labels as text.
TEST_F(LadderWindowTest, ExportsTheDrawingAsSvg)
{
    rig.session.fields().inputLabels[3].set(QStringLiteral("Guard closed"));
    rig.setup.code.set(Mixed);
    ui::LadderWindow* ladder = open();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ladder.svg"));
    EXPECT_EQ(ladder->exportSvg(path), QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll();
    EXPECT_TRUE(svg.contains("<svg"));
    EXPECT_TRUE(svg.contains("Guard closed"));
    EXPECT_TRUE(svg.contains("latch 9"));
    EXPECT_TRUE(svg.contains("the latch"));
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    const QSize size(ladder->view()->geometry().width(), ladder->view()->geometry().height());
    EXPECT_EQ(renderer.viewBox(), QRect(QPoint(0, 0), size));
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        renderer.render(&p);
    }
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));

    // A folder that is not there: the reason, and no file.
    EXPECT_NE(ladder->exportSvg(dir.filePath(QStringLiteral("none/ladder.svg"))), QString());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none/ladder.svg"))));
}

} // namespace
} // namespace zendrell::test
