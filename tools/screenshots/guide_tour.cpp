#include "guide_tour.h"

#include "picture_file.h"

#include "engine/program_code.h"
#include "ui/dialogs/about_box.h"
#include "ui/pages/controller_page.h"
#include "ui/pages/dates_page.h"
#include "ui/widgets/event_log_view.h"
#include "ui/widgets/header_strip.h"
#include "ui/pages/io_tester_page.h"
#include "ui/pages/labels_events_page.h"
#include "ui/pages/timers_counters_page.h"
#include "ui/trace/trace_window.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <functional>
#include <vector>

namespace zendrell::screenshots {

namespace {

// A Monday morning; the date events of the demo lie ahead of it.
const QDateTime Start(QDate(2026, 3, 2), QTime(8, 14, 5));

// One thing the user does at a moment of the run, in milliseconds after Run.
struct Moment {
    std::int64_t ms;
    std::function<void()> act;
};

} // namespace

GuideTour::GuideTour(const QString& folder) : folder_(folder), rig_(Start) {}

QStringList GuideTour::run()
{
    expect(rig_.temp.isValid(), QStringLiteral("a temporary folder"));
    rig_.window.show();
    rig_.settle();
    typeProgram();
    saveAndLoad();
    pagePictures();
    menuPicture();
    aboutPicture();
    runPicture();
    tracePicture();
    testerPicture();
    for (const auto& box : rig_.dialogs.boxes)
        failures_ << QStringLiteral("a box came up: \"%1\": %2").arg(box.title, box.text);
    return failures_;
}

void GuideTour::typeProgram()
{
    ui::MainWindow& w = rig_.window;
    showPage(Page::ProgramCode);
    QPlainTextEdit* editor = w.codeEditor();
    editor->setFocus();
    for (qsizetype i = 0; i < demo_.code.size(); ++i) {
        if (i > 0)
            QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, demo_.code[i]);
    }
    expect(codeLines(rig_.session.setup().code.text()) == demo_.code, QStringLiteral("the program is typed in"));

    showPage(Page::LabelsEvents);
    ui::LabelsEventsPage* labels = w.labelsEventsPage();
    for (int n = 1; n <= 5; ++n)
        typeInto(labels->inputLabel(n), demo_.inputLabels[static_cast<std::size_t>(n)]);
    for (int n = 1; n <= 8; ++n)
        typeInto(labels->outputLabel(n), demo_.outputLabels[static_cast<std::size_t>(n)]);
    for (int k = 1; k <= 5; ++k)
        typeInto(labels->message(k), demo_.messages[static_cast<std::size_t>(k)]);

    showPage(Page::TimersCounters);
    ui::TimersCountersPage* presets = w.timersCountersPage();
    typeInto(presets->timerPreset(1), demo_.timer21);
    typeInto(presets->counterPreset(1), demo_.counter31);
    typeInto(presets->flash(), demo_.flasher);

    // The date and time fields take no typed characters (the user sets them
    // with the pickers); they are set here as loading a program file sets them.
    CalendarFields& calendar = rig_.session.fields().calendar;
    calendar.dateOn[1].set(demo_.holidayOn);
    calendar.dateOff[1].set(demo_.holidayOff);
    calendar.dateOn[2].set(demo_.summerOn);
    calendar.dayStart[1].set(demo_.workLightStart);
    calendar.dayMinutes[1].set(demo_.workLightMinutes);
    calendar.dayStart[2].set(demo_.lunchStart);
    calendar.dayMinutes[2].set(demo_.lunchMinutes);
    expect(calendar.dateOn[1].text() == demo_.holidayOn && calendar.dayMinutes[1].text() == demo_.workLightMinutes,
           QStringLiteral("the calendar keeps the demo's events"));

    // The labels reach the Controller page when it is entered.
    showPage(Page::Controller);
}

void GuideTour::saveAndLoad()
{
    ui::MainWindow& w = rig_.window;
    const QString program = rig_.tempPath(QStringLiteral("conveyor.prg"));
    rig_.fileDialogs.answers.push_back(program);
    w.fileAction(2)->trigger(); // Save All
    rig_.fileDialogs.answers.push_back(program);
    w.fileAction(0)->trigger(); // Load All: the file label names the program
    rig_.settle();
    expect(rig_.session.setup().fileLabel.text() == QStringLiteral("conveyor"),
           QStringLiteral("the program is saved and loaded as conveyor.prg"));
}

void GuideTour::pagePictures()
{
    ui::MainWindow& w = rig_.window;
    showPage(Page::ProgramCode);
    w.codeEditor()->moveCursor(QTextCursor::End);
    saveWindow(QStringLiteral("program-code"));
    showPage(Page::LabelsEvents);
    saveWindow(QStringLiteral("labels-events"));
    showPage(Page::TimersCounters);
    saveWindow(QStringLiteral("timers-counters"));
    showPage(Page::DailyEvents);
    saveWindow(QStringLiteral("daily-events"));
    showPage(Page::Dates);
    // Event 62 latched: its off field greys out and the notice shows.
    QTest::mouseClick(w.datesPage()->latchBox(2), Qt::LeftButton);
    expect(w.datesPage()->latchBox(2)->isChecked(), QStringLiteral("event 62 is latched"));
    rig_.settle();
    saveWindow(QStringLiteral("dates"));
    showPage(Page::QuickHelp);
    saveWindow(QStringLiteral("quick-help"));
    showPage(Page::Controller);
}

void GuideTour::menuPicture()
{
    ui::MainWindow& w = rig_.window;
    QMenu* menu = w.portMenu();
    w.menuBar()->setActiveAction(menu->menuAction());
    rig_.settle();
    expect(menu->isVisible(), QStringLiteral("the Port menu opens"));
    // The menu is a window of its own: drawn over the main window where it
    // stands.
    QImage picture = w.grab().toImage();
    {
        QPainter painter(&picture);
        painter.drawImage(w.mapFromGlobal(menu->pos()), menu->grab().toImage());
    }
    menu->hide();
    rig_.settle();
    save(picture, QStringLiteral("port-menu"));
}

void GuideTour::aboutPicture()
{
    ui::MainWindow& w = rig_.window;
    QImage picture;
    ui::AboutBox* about = w.aboutBox();
    // Taken once the box is up in its own event loop, then closed with OK.
    QTimer::singleShot(0, about, [&] {
        picture = about->grab().toImage();
        QTest::mouseClick(about->okButton(), Qt::LeftButton);
    });
    w.helpMenu()->actions().constFirst()->trigger();
    expect(!picture.isNull() && !about->isVisible(), QStringLiteral("the About box opens and closes"));
    if (!picture.isNull())
        save(picture, QStringLiteral("about"));
}

void GuideTour::runPicture()
{
    ui::MainWindow& w = rig_.window;
    showPage(Page::Controller);
    auto pin = [this](int n, bool high) { return [this, n, high] { rig_.setPin(n, high); }; };
    bool taken = false;
    // Covers the scan meter's last refresh before the picture.
    constexpr std::int64_t RealisticFrom = 11000;
    const std::vector<Moment> script{
        {200, pin(12, true)}, // the guard is closed
        {600, pin(15, true)}, // Start
        {900, pin(15, false)},
        // Five parts fill a batch.
        {1500, pin(10, true)}, {1700, pin(10, false)}, {2300, pin(10, true)}, {2500, pin(10, false)},
        {3100, pin(10, true)}, {3300, pin(10, false)}, {3900, pin(10, true)}, {4100, pin(10, false)},
        {4700, pin(10, true)}, {4900, pin(10, false)},
        {6000, pin(13, true)}, // Stop: a new batch
        {6300, pin(13, false)},
        {8000, pin(15, true)}, // Start again
        {8300, pin(15, false)},
        {9000, pin(10, true)}, {9200, pin(10, false)}, {9800, pin(10, true)}, {10000, pin(10, false)},
        // Up to speed since 11000, the beacon lit (the flasher's 24th half period).
        {11700, [&] {
             rig_.settle();
             const Controller& c = rig_.session.controller();
             expect(rig_.window.controllerPage()->strip()->counterDisplay(1)->text() == QStringLiteral("2"),
                    QStringLiteral("counter 31 shows the second batch's two parts"));
             expect(c.inputLamps() == 0b00100, QStringLiteral("the guard's input lamp alone is lit"));
             expect(c.outputLamps() == 0b10110001,
                    QStringLiteral("motor, beacon, up to speed and work light are lit"));
             const QStringList log = test::logTextsOf(c.log());
             expect(log == QStringList{QStringLiteral("Started"), QStringLiteral("Conveyor started"),
                                       QStringLiteral("Batch of 5 complete"), QStringLiteral("Conveyor started")},
                    QStringLiteral("the event log tells the run: ") + log.join(QStringLiteral(", ")));
             saveWindow(QStringLiteral("controller"));
             taken = true;
             QTest::mouseClick(rig_.window.stopButton(), Qt::LeftButton);
         }},
    };
    std::size_t next = 0;
    const std::int64_t runStart = rig_.clock.monotonicMs();
    rig_.trace.clear(); // the trace's time zero is the Run
    rig_.onYield = [&](long) {
        // A millisecond a step moves the run along quickly; for the last
        // stretch the clock moves as on a real machine (about 1 µs for eight
        // steps), so that the status line's scan rate in the picture is one a
        // user would see.
        if (rig_.clock.monotonicMs() - runStart < RealisticFrom)
            rig_.clock.advance(1);
        else
            rig_.clock.advanceNs(125);
        const std::int64_t elapsed = rig_.clock.monotonicMs() - runStart;
        while (next < script.size() && script[next].ms <= elapsed)
            script[next++].act();
    };
    QTest::mouseClick(w.runButton(), Qt::LeftButton);
    rig_.onYield = nullptr;
    rig_.settle();
    expect(taken, QStringLiteral("the run reaches the moment of its picture"));
}

void GuideTour::tracePicture()
{
    // The run of the Controller page's picture: Start at 0.6 s, the conveyor
    // motor with it, five parts counted, Stop at 6 s, Start again at 8 s.
    rig_.window.showTraceWindow();
    ui::TraceWindow* trace = rig_.window.traceWindow();
    trace->resize(980, 700);
    rig_.settle();
    ui::TraceView* view = trace->view();
    view->showSpan(0, 12'000'000);
    // The cursors just after the motor's first start and first stop.
    const int motor = traceSignalId(TraceKind::Output, 1);
    std::vector<std::int64_t> edges;
    for (std::uint64_t s = rig_.trace.begin(); s < rig_.trace.end(); ++s) {
        const TraceChange& c = rig_.trace.at(s);
        if (c.signal == motor)
            edges.push_back((c.timeNs - rig_.trace.originNs()) / 1000);
    }
    expect(edges.size() >= 2, QStringLiteral("the motor started and stopped"));
    if (edges.size() < 2)
        return;
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->xOf(edges[0]) + 1, view->rowTop(0) + 10));
    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(view->xOf(edges[1]) + 1, view->rowTop(0) + 10));
    rig_.settle();
    expect(view->valueAt(motor, *view->cursor()) == 1 && view->valueAt(motor, *view->secondCursor()) == 0,
           QStringLiteral("the trace shows the motor on at Start and off at Stop"));
    expect(!view->rows().empty() && view->rows().front().name == QStringLiteral("in1  Start button"),
           QStringLiteral("the trace's first row is the Start button"));
    save(trace->grab().toImage(), QStringLiteral("trace"));
    trace->hide();
    rig_.settle();
}

void GuideTour::testerPicture()
{
    ui::MainWindow& w = rig_.window;
    ui::IoTesterPage* page = w.ioTesterPage();
    IoTester& tester = rig_.session.tester();
    bool acted = false;
    bool taken = false;
    std::uint64_t takeAt = 0;
    rig_.onYield = [&](long) {
        if (tester.pollingLoops() == 0 || taken)
            return;
        if (!acted) {
            acted = true;
            rig_.setPin(15, true); // Start held down, the guard still closed
            typeInto(page->decimalField(), QStringLiteral("165"));
            QTest::mouseClick(page->sendDecimalButton(), Qt::LeftButton);
            takeAt = tester.passes() + 5;
            return;
        }
        if (tester.passes() < takeAt)
            return;
        rig_.settle();
        expect(page->decimalReadout()->text() == QStringLiteral("26") &&
                   page->hexReadout()->text() == QStringLiteral("1A"),
               QStringLiteral("the tester reads inputs 1 and 3 on"));
        expect(page->hexField()->text() == QStringLiteral("A5"), QStringLiteral("the tester sent 165"));
        saveWindow(QStringLiteral("io-tester"));
        taken = true;
        tester.requestPollStop();
    };
    showPage(Page::IoTester); // polls until the picture is taken
    rig_.onYield = nullptr;
    expect(taken, QStringLiteral("the I/O Tester page polls"));
}

void GuideTour::showPage(Page page)
{
    rig_.window.tabs()->setCurrentIndex(static_cast<int>(page));
    rig_.settle();
}

void GuideTour::typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, text);
    expect(field->text() == text, QStringLiteral("\"%1\" is typed into %2").arg(text, field->objectName()));
}

void GuideTour::save(const QImage& picture, const QString& name)
{
    const QString path = folder_.filePath(name + QStringLiteral(".png"));
    const QString problem = savePicture(picture, path);
    expect(problem.isEmpty(), path + QStringLiteral(": ") + problem);
}

void GuideTour::saveWindow(const QString& name)
{
    save(rig_.window.grab().toImage(), name);
}

void GuideTour::expect(bool holds, const QString& what)
{
    if (!holds)
        failures_ << QStringLiteral("not as expected: ") + what;
}

} // namespace zendrell::screenshots
