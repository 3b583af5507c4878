/*
 * Builds the main window over a Session and keeps it in step with the core. The constructor makes
 * the pages, the bottom row, the menus and the status bar, then registers the window as the
 * controller's view and calls several change handlers once to show the present state. From then on
 * the user's choices go to the session's parts, and the handlers read the state back from there
 * and set the widgets. The widgets those handlers use must therefore exist before setView(), and
 * the destructor detaches the window while they still do.
 */
#include "main_window.h"

#include "ui/dialogs/about_box.h"
#include "ui/widgets/code_highlighter.h"
#include "ui/widgets/code_line_tips.h"
#include "ui/widgets/colour_paint.h"
#include "ui/widgets/clip_widget.h"
#include "ui/pages/controller_page.h"
#include "ui/pages/daily_page.h"
#include "ui/pages/dates_page.h"
#include "ui/widgets/elided_label.h"
#include "session/session.h"
#include "ui/widgets/event_log_view.h"
#include "ui/widgets/field_binding.h"
#include "ui/widgets/header_strip.h"
#include "ui/dialogs/information_box.h"
#include "ui/pages/io_tester_page.h"
#include "ui/pages/labels_events_page.h"
#include "ui/dialogs/qt_colour_chooser.h"
#include "ui/dialogs/quick_help.h"
#include "tester/pin_help.h"
#include "ui/dialogs/time_help_box.h"
#include "ui/pages/timers_counters_page.h"
#include "ui/trace/trace_window.h"
#include "ui/widgets/ui_fonts.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <utility>

namespace zendrell::ui {

namespace {

// Tab captions as stored: "&&" shows one ampersand.
const std::array<QString, 8> TabCaptions{
    QStringLiteral(" Controller "), QStringLiteral("Program Code"),      QStringLiteral("Labels && Events"),
    QStringLiteral("Timers && Counters"), QStringLiteral("Daily Events"), QStringLiteral(" Dates "),
    QStringLiteral("I/O Tester"),   QStringLiteral("Quick Help"),
};

// The room for the pages and the bottom row; placeAtStart() adds the heights of the menu bar and
// the status bar to it.
constexpr QSize DefaultClientSize(575, 332);
// No rule is near this long; longer lines (pasted garbage, a damaged file)
// are shown cut rather than laid out whole.
constexpr int CodeShownLineLength = 10000;

// Wraps a page in a widget without margins; the wrapper is what the tab holds and what
// pageContainer() returns. Null content gives an empty wrapper. The layout makes the content a
// child of the wrapper, and the wrapper itself has no parent until addTab() takes it over.
QWidget* container(QWidget* content)
{
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content)
        layout->addWidget(content);
    return w;
}

} // namespace

// The session is kept by reference and used once more in the destructor, so it has to outlive the
// window.
MainWindow::MainWindow(Session& session, QWidget* parent)
    : QMainWindow(parent), session_(session)
{
    Controller& controller = session.controller();
    setWindowTitle(QStringLiteral("Zendrell v3.0"));

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 2);
    column->setSpacing(4);

    tabs_ = new QTabWidget(central);
    tabs_->setObjectName(QStringLiteral("pages"));
    // Every tab stays in sight: the window is as wide as its tabs need.
    tabs_->tabBar()->setUsesScrollButtons(false);
    controllerPage_ = new ControllerPage(controller.log());
    codeEditor_ = new QPlainTextEdit;
    codeEditor_->setObjectName(QStringLiteral("codeEditor"));
    codeEditor_->setFont(fixedFont());
    codeEditor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    codeEditor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A rule's tokens are separated by blanks and a tab is no blank, so Tab
    // writes nothing into the code: it moves the focus, as in any field.
    codeEditor_->setTabChangesFocus(true);
    bindPlainText(codeEditor_, session.fields().code, CodeShownLineLength);
    codeHighlighter_ = new CodeHighlighter(codeEditor_, session.fields().code, CodeShownLineLength);
    installCodeLineTips(codeEditor_);
    labelsPage_ = new LabelsEventsPage(session);
    timersPage_ = new TimersCountersPage(session);
    quickHelp_ = new QuickHelpView;
    // The time help box lives from start to end, like the other boxes.
    timeHelp_ = new TimeHelpBox(this);
    // The page takes the time help box by reference, which is why the box is made before it.
    datesPage_ = new DatesPage(session.calendar(), *timeHelp_);
    dailyPage_ = new DailyPage(session.calendar());
    testerPage_ = new IoTesterPage(session);

    // The order must match both TabCaptions and the Page enumeration: a tab's index is cast to a
    // Page in currentPage() and onPageChanged(), and a Page to an index in pageContainer(). A page
    // moved here alone would get another page's caption and handling.
    const std::array<QWidget*, 8> contents{controllerPage_, codeEditor_, labelsPage_, timersPage_,
                                           dailyPage_,      datesPage_,  testerPage_, quickHelp_};
    for (std::size_t i = 0; i < contents.size(); ++i) {
        containers_[i] = container(contents[i]);
        tabs_->addTab(containers_[i], TabCaptions[i]);
    }
    column->addWidget(tabs_, 1);
    column->addWidget(buildBottomRow());
    setCentralWidget(central);

    buildMenus();
    // The port's summary leaves room for the scan rate beside it at the
    // window's smallest width; the reasons are in its hover hint. An
    // unusually long one (a long folder) gives way, cut with an ellipsis.
    portStatus_ = new ElidedLabel(this);
    portStatus_->setObjectName(QStringLiteral("portStatus"));
    // The stretch gives this label the width left over, while the permanent widgets added below
    // stay at the right end.
    statusBar()->addWidget(portStatus_, 1);
    modbusStatus_ = new QLabel(this);
    modbusStatus_->setObjectName(QStringLiteral("modbusStatus"));
    // Stays out of sight until setModbusStatus() brings a text; the MQTT label and the scan rate
    // work the same way.
    modbusStatus_->hide();
    statusBar()->addPermanentWidget(modbusStatus_);
    mqttStatus_ = new QLabel(this);
    mqttStatus_->setObjectName(QStringLiteral("mqttStatus"));
    mqttStatus_->hide();
    statusBar()->addPermanentWidget(mqttStatus_);
    scanRate_ = new QLabel(this);
    scanRate_->setObjectName(QStringLiteral("scanRate"));
    scanRate_->setContentsMargins(6, 0, 4, 0); // clear of the port status and the window's edge
    scanRate_->hide();
    statusBar()->addPermanentWidget(scanRate_);
    statusBar()->setSizeGripEnabled(false);

    // The boxes live from start to end: Information, About (and the time
    // help box above).
    information_ = new InformationBox(this);
    about_ = new AboutBox(this);
    colourChooser_ = std::make_unique<QtColourChooser>(this);
    // The session gets a bare pointer while the window keeps ownership, so the destructor has to
    // take the pointer back.
    session.window().setColourChooser(colourChooser_.get());

    // Counter displays follow the counts at most once per event-loop pass.
    for (int k = 1; k <= 4; ++k)
        bindDisplay(controllerPage_->strip()->counterDisplay(k), controller.counters().display(k));

    connect(labelsPage_, &LabelsEventsPage::inputColourClicked, this,
            [this] { session_.window().chooseLabelColour(LabelPanel::Inputs); });
    connect(labelsPage_, &LabelsEventsPage::outputColourClicked, this,
            [this] { session_.window().chooseLabelColour(LabelPanel::Outputs); });

    // Connected only after the tabs are in place: adding the first tab makes it current and emits
    // currentChanged, which would run onPageChanged() in a half-built window.
    connect(tabs_, &QTabWidget::currentChanged, this, &MainWindow::onPageChanged);
    // Ctrl+Tab and Ctrl+Shift+Tab change the page wherever the focus is in
    // the window, the bottom row's buttons included; the page widget alone
    // hears them only from inside itself.
    const auto turnPage = [this](int step) {
        const int count = tabs_->count();
        // Adding the count keeps the sum from going negative, as % in C++ keeps the sign. With 8
        // tabs, a step back from 0 gives (0 - 1 + 8) % 8 = 7, and a step on from 7 gives 16 % 8 =
        // 0.
        tabs_->setCurrentIndex((tabs_->currentIndex() + step + count) % count);
    };
    // (Ctrl+Shift+Tab arrives as Backtab and is matched as Tab.)
    for (const auto& [keys, step] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                     std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1}}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        // The step is copied into the lambda, which runs long after the loop variable is gone.
        connect(shortcut, &QShortcut::activated, this, [turnPage, step = step] { turnPage(step); });
    }

    // From here on the controller may call the handlers, which use the widgets without checking
    // them. The calls that follow fetch the state as it already stands.
    controller.setView(this);
    controlsChanged();
    portChanged();
    inputLampsChanged(controller.inputLamps());
    outputLampsChanged(controller.outputLamps());
    labelsChanged();
    placeAtStart();
}

void MainWindow::placeAtStart()
{
    // The usual client area, or more where the fonts need it, centred.
    const QSize extra(0, menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    // expandedTo() takes the larger value of each dimension by itself. With bars of 22 and 20
    // pixels the wish is 575 x 374; a minimum of 640 x 300 would make it 640 x 374.
    resize((DefaultClientSize + extra).expandedTo(minimumSizeHint()));
    // Without a primary screen the window keeps the position it was given.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Takes the window's pointers back from the session, which lives on. The child widgets and the
// colour chooser are destroyed after this body, so the session must not reach them from then on.
MainWindow::~MainWindow()
{
    session_.controller().setView(nullptr);
    session_.window().setColourChooser(nullptr);
}

// Makes the row with all its buttons and connects them; bottomRowChanged() later decides which of
// them show on the current page. The log buttons use controllerPage_, so the pages have to exist
// before this is called.
QWidget* MainWindow::buildBottomRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 0, 4, 0);

    helpPanel_ = new QToolButton(row);
    helpPanel_->setObjectName(QStringLiteral("helpPanel"));
    helpPanel_->setText(QStringLiteral("?"));
    helpPanel_->setFont(boldFont(font()));
    helpPanel_->hide();
    connect(helpPanel_, &QToolButton::clicked, this, &MainWindow::showPinHelp);

    run_ = new QPushButton(QStringLiteral("&Run"), row);
    run_->setObjectName(QStringLiteral("runButton"));
    stop_ = new QPushButton(QStringLiteral("&Stop"), row);
    stop_->setObjectName(QStringLiteral("stopButton"));
    fileLabel_ = new QLabel(row);
    fileLabel_->setObjectName(QStringLiteral("fileLabel"));
    fileLabel_->setFont(boldFont(font()));
    // Keeps a file name that happens to contain markup from being read as rich text.
    fileLabel_->setTextFormat(Qt::PlainText);
    fileLabel_->hide();
    clearLog_ = new QPushButton(QStringLiteral("Clear &Log"), row);
    clearLog_->setObjectName(QStringLiteral("clearLogButton"));
    close_ = new QPushButton(QStringLiteral("&Close"), row);
    close_->setObjectName(QStringLiteral("closeButton"));

    layout->addWidget(helpPanel_);
    layout->addWidget(run_);
    layout->addWidget(stop_);
    layout->addWidget(fileLabel_);
    // Pushes Clear Log and Close to the right edge, away from Run and Stop.
    layout->addStretch(1);
    layout->addWidget(clearLog_);
    layout->addWidget(close_);

    // Run and Clear Log take the event log back to the line being written.
    connect(run_, &QPushButton::clicked, this, [this] {
        controllerPage_->logView()->followWriting();
        session_.controller().run();
    });
    connect(stop_, &QPushButton::clicked, this, [this] { session_.controller().stop(); });
    connect(clearLog_, &QPushButton::clicked, this, [this] {
        session_.controller().clearLog();
        controllerPage_->logView()->followWriting();
    });
    connect(close_, &QPushButton::clicked, this, &MainWindow::closeChosen);
    // The current program's name, as the core derives it.
    const Field& label = session_.setup().fileLabel;
    fileLabel_->setText(label.text());
    // The watcher is not removed when the window goes, and the field belongs to the session, so it
    // can fire after the label is deleted. The QPointer turns null then and the call does nothing.
    label.watch([shown = QPointer<QLabel>(fileLabel_), &label] {
        if (shown)
            shown->setText(label.text());
    });
    return row;
}

void MainWindow::buildMenus()
{
    fileMenu_ = menuBar()->addMenu(QStringLiteral("&File"));
    FileCommands& files = session_.files();
    // The position in this list counts: it is the index into fileActions_ and places the
    // separators below, so a new item shifts both.
    const std::array<std::pair<QString, std::function<void()>>, 6> items{{
        {QStringLiteral("&Load All..."), [&files] { files.loadAll(); }},
        {QStringLiteral("Load &Code..."), [&files] { files.loadCode(); }},
        {QStringLiteral("&Save All..."), [&files] { files.saveAll(); }},
        {QStringLiteral("Save C&ode..."), [&files] { files.saveCode(); }},
        {QStringLiteral("Save &Event Log..."), [&files] { files.saveEventLog(); }},
        {QStringLiteral("E&xit"), [this] { closeChosen(); }},
    }};
    for (std::size_t i = 0; i < items.size(); ++i) {
        fileActions_[i] = fileMenu_->addAction(items[i].first);
        connect(fileActions_[i], &QAction::triggered, this, items[i].second);
        // Separators after "Load &Code...", "Save C&ode..." and "Save &Event Log...".
        if (i == 1 || i == 3 || i == 4)
            fileMenu_->addSeparator();
    }

    portMenu_ = menuBar()->addMenu(QStringLiteral("&Port"));
    // Opening the menu counts as a change, whether or not an item is chosen.
    connect(portMenu_, &QMenu::aboutToShow, this, [this] { session_.portMenu().opened(); });
    auto* lpt = new QActionGroup(this);
    // Radio look; the check marks themselves follow the controller.
    lpt->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    lpt1_ = portMenu_->addAction(QStringLiteral("LPT1"));
    lpt2_ = portMenu_->addAction(QStringLiteral("LPT2"));
    for (QAction* a : {lpt1_, lpt2_}) {
        a->setCheckable(true);
        lpt->addAction(a);
    }
    // triggered comes from the user's choice and not from setChecked(), so portChanged() can set
    // the ticks without sending a choice back to the session. The same goes for the two items
    // below the separator.
    connect(lpt1_, &QAction::triggered, this, [this] { session_.portMenu().chooseLpt(1); });
    connect(lpt2_, &QAction::triggered, this, [this] { session_.portMenu().chooseLpt(2); });
    portMenu_->addSeparator();
    activeHigh_ = portMenu_->addAction(QStringLiteral("Set Inputs Active High"));
    activeHigh_->setCheckable(true);
    activeHigh_->setChecked(true);
    connect(activeHigh_, &QAction::triggered, this, [this] { session_.portMenu().toggleInputSense(); });
    disableOutputs_ = portMenu_->addAction(QStringLiteral("Disable Outputs (1 - 8)"));
    disableOutputs_->setCheckable(true);
    connect(disableOutputs_, &QAction::triggered, this, [this] { session_.portMenu().toggleOutputsDisabled(); });

    // The trace opens in a window of its own: the pages stay as they are.
    viewMenu_ = menuBar()->addMenu(QStringLiteral("&View"));
    traceAction_ = viewMenu_->addAction(QStringLiteral("&Trace..."));
    traceAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    // Disabled until setTrace() supplies a recorder.
    traceAction_->setEnabled(false);
    connect(traceAction_, &QAction::triggered, this, &MainWindow::showTraceWindow);

    helpMenu_ = menuBar()->addMenu(QStringLiteral("&Help"));
    connect(helpMenu_->addAction(QStringLiteral("&About...")), &QAction::triggered, this,
            [this] { about_->showOver(this); });
}

// Null is allowed and disables the menu item, and its Ctrl+T with it. The recorder stays the
// caller's; only the pointer is kept.
void MainWindow::setTrace(TraceRecorder* trace)
{
    trace_ = trace;
    traceAction_->setEnabled(trace != nullptr);
}

void MainWindow::showTraceWindow()
{
    if (!trace_)
        return;
    // Made at the first request and reused afterwards. As a child of this window it is deleted
    // along with it.
    if (!traceWindow_)
        traceWindow_ = new TraceWindow(*trace_, session_.fields(), this);
    traceWindow_->show();
    // show() does nothing for a window that is already open, so it is also raised and activated in
    // case it lies behind others.
    traceWindow_->raise();
    traceWindow_->activateWindow();
}

// Puts the first page in front and lets the session start, with the tab widget's signals blocked
// for both steps. The session's own result is returned.
bool MainWindow::startUp(const StartUpOptions& options)
{
    bool done;
    {
        const QSignalBlocker quiet(tabs_); // setting the page runs no page change
        tabs_->setCurrentIndex(static_cast<int>(Page::Controller));
        done = session_.startUp(options);
    }
    // onPageChanged() did not run while the signals were blocked, so the shown page and the bottom
    // row are brought up to date by hand.
    shownPage_ = Page::Controller;
    bottomRowChanged();
    return done;
}

QWidget* MainWindow::pageContainer(Page page) const
{
    return containers_[static_cast<std::size_t>(page)];
}

void MainWindow::setSimulatedPortPanel(QWidget* panel)
{
    controllerPage_->addBelow(panel);
    // The panel can raise the window's minimum size, so size and position are worked out anew.
    placeAtStart();
}

Page MainWindow::currentPage() const
{
    return static_cast<Page>(tabs_->currentIndex());
}

// Brings the display up to date at once instead of in a later event-loop pass: first the log
// view's pending lines, then the queued calls. The null receiver means every object of this
// thread; other kinds of events, such as paints, stay queued.
void MainWindow::flushView()
{
    controllerPage_->logView()->flush();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

void MainWindow::setPortStatus(const PortStatus& status)
{
    // The status bar has room for the short form only, and the full line goes into the tooltip.
    portStatus_->setText(statusSummary(status));
    portStatus_->setToolTip(statusLine(status));
}

void MainWindow::setModbusStatus(const QString& text)
{
    modbusStatus_->setText(text);
    modbusStatus_->setToolTip(text);
    // An empty text takes the label away altogether.
    modbusStatus_->setVisible(!text.isEmpty());
}

void MainWindow::setMqttStatus(const QString& text)
{
    mqttStatus_->setText(text);
    mqttStatus_->setToolTip(text);
    mqttStatus_->setVisible(!text.isEmpty());
}

// --- Page change ---

void MainWindow::onPageChanged(int index)
{
    // The signal tells only the new index, so shownPage_ still names the page being left. That
    // page is told first, then the session enters the new one, then the new page is told, and
    // pageEntered goes out when all this is done.
    const Page page = static_cast<Page>(index);
    // The page taken off screen is left first, should the focus not have
    // moved out of it (a menu held it).
    if (shownPage_ == Page::Dates)
        datesPage_->pageHidden();
    else if (shownPage_ == Page::DailyEvents)
        dailyPage_->pageHidden();
    shownPage_ = page;
    session_.window().enterPage(page);
    if (page == Page::Dates)
        datesPage_->pageShown();
    else if (page == Page::DailyEvents)
        dailyPage_->pageShown();
    emit pageEntered(page);
}

// The "?" panel: which pin each bit is on, in the Information box.
void MainWindow::showPinHelp()
{
    information_->setText(PinHelp::note());
    information_->placeOver(this, PinHelp::offset(), PinHelp::size());
    information_->showModally();
}

// --- View ---

void MainWindow::logLineChanged(int index)
{
    controllerPage_->logView()->lineChanged(index);
}

void MainWindow::logCleared()
{
    controllerPage_->logView()->cleared();
}

void MainWindow::inputLampsChanged(std::uint8_t lamps)
{
    controllerPage_->setInputLamps(lamps);
}

void MainWindow::outputLampsChanged(std::uint8_t lamps)
{
    controllerPage_->setOutputLamps(lamps);
}

void MainWindow::controlsChanged()
{
    const ControlsState& c = session_.controller().controls();
    run_->setEnabled(c.runEnabled);
    stop_->setEnabled(c.stopEnabled);
    // The View menu is not in this list, so the trace can be opened even while the other menus are
    // disabled.
    for (QMenu* m : {fileMenu_, portMenu_, helpMenu_})
        m->menuAction()->setEnabled(c.menusEnabled);
    codeEditor_->setReadOnly(c.codeReadOnly);
    // The wheel is touched only when its state changes; otherwise each change of the controls
    // would call play() again on a clip already running.
    if (c.runAnimating != runAnimating_) {
        runAnimating_ = c.runAnimating;
        ClipWidget* wheel = controllerPage_->strip()->runWheel();
        if (runAnimating_)
            wheel->play();
        else
            wheel->stop();
    }
}

// Still and Hidden both stop the clip, but Still leaves it in view.
void MainWindow::timerAnimationChanged(int k)
{
    ClipWidget* clip = controllerPage_->strip()->timerClip(k);
    switch (session_.controller().timerAnimation(k)) {
    case TimerAnimation::Hidden:
        clip->stop();
        clip->hide();
        break;
    case TimerAnimation::Playing:
        clip->play();
        clip->show();
        break;
    case TimerAnimation::Still:
        clip->stop();
        clip->show();
        break;
    }
}

void MainWindow::portChanged()
{
    const Controller& c = session_.controller();
    lpt1_->setChecked(c.checkedLpt() == 1);
    lpt2_->setChecked(c.checkedLpt() == 2);
    activeHigh_->setChecked(session_.setup().inputsActiveHigh);
    disableOutputs_->setChecked(session_.setup().outputsDisabled);
    controllerPage_->outputsDisabledLabel()->setVisible(session_.portMenu().outputsDisabledNoticeShown());
}

// Close is not among these: it stays visible on every page.
void MainWindow::bottomRowChanged()
{
    const BottomRow& row = session_.window().bottomRow();
    run_->setVisible(row.run);
    stop_->setVisible(row.stop);
    clearLog_->setVisible(row.clearLog);
    helpPanel_->setVisible(row.help);
    fileLabel_->setVisible(row.fileLabel);
}

// Only makes the wheel visible; whether it turns is decided in controlsChanged().
void MainWindow::showRunWheel()
{
    controllerPage_->strip()->runWheel()->show();
}

// Inputs count from 1 to 5 and outputs from 1 to 8. The caption arrays are indexed by the same
// numbers, so element 0 is not used here.
void MainWindow::labelsChanged()
{
    const SetupModel& s = session_.setup();
    const LabelColours& colours = session_.window().labelColours();
    const QPalette& palette = controllerPage_->palette();
    for (int n = 1; n <= 5; ++n) {
        controllerPage_->setInputLabelColour(n, paintColour(colours.input(n), palette));
        controllerPage_->setInputCaption(n, s.inputCaptions[static_cast<std::size_t>(n)]);
    }
    for (int n = 1; n <= 8; ++n) {
        controllerPage_->setOutputLabelColour(n, paintColour(colours.output(n), palette));
        controllerPage_->setOutputCaption(n, s.outputCaptions[static_cast<std::size_t>(n)]);
    }
}

void MainWindow::scanMeterChanged()
{
    const QString text = session_.controller().scanMeter().text();
    scanRate_->setText(text);
    scanRate_->setVisible(!text.isEmpty());
}

void MainWindow::showCodeLine(int line)
{
    const QTextBlock block = codeEditor_->document()->findBlockByNumber(line - 1);
    if (!block.isValid())
        return;
    // A fresh cursor at the start of the block also drops any selection the editor had.
    codeEditor_->setTextCursor(QTextCursor(block));
    codeEditor_->centerCursor();
    codeEditor_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::testerOutputLampsChanged(std::uint8_t lamps)
{
    testerPage_->setOutputLamps(lamps);
}

void MainWindow::testerInputLampsChanged(std::uint8_t lamps)
{
    testerPage_->setInputLamps(lamps);
}

void MainWindow::testerReadoutChanged()
{
    testerPage_->showReadout();
}

void MainWindow::testerCaptionsChanged()
{
    testerPage_->showCaptions();
}

// --- Window events ---

void MainWindow::closeChosen()
{
    // Has to come before close(), which sends the close event at once and so runs closeEvent()
    // with its question to the session. Closing from the title bar goes straight to closeEvent()
    // without this call.
    session_.window().closeChosen();
    close();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    session_.window().windowShown();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The session has the last word: an ignored close event leaves the window open.
    if (session_.window().requestClose())
        event->accept();
    else
        event->ignore();
}

} // namespace zendrell::ui
