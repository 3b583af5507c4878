#pragma once

#include "host/port_status.h"

#include "engine/view.h"
#include "session/page.h"
#include "session/start_up.h"

#include <QMainWindow>
#include <array>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace zendrell {
class Session;
class TraceRecorder;
}

namespace zendrell::ui {

class AboutBox;
class CodeHighlighter;
class ControllerPage;
class InformationBox;
class IoTesterPage;
class QtColourChooser;
class DailyPage;
class DatesPage;
class TimeHelpBox;
class LabelsEventsPage;
class QuickHelpView;
class TimersCountersPage;
class TraceWindow;

// The main window ("Zendrell v3.0"): eight pages, the bottom row, the File,
// Port and Help menus. It shows what the controller tells it through View and
// turns clicks into controller commands; the rules live in the controller.
class MainWindow final : public QMainWindow, public View {
    Q_OBJECT
public:
    explicit MainWindow(Session& session, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence of the session, shown on the Controller page.
    // Returns whether every step was done.
    bool startUp(const StartUpOptions& options = {});

    QWidget* pageContainer(Page page) const;
    // Puts the simulated port's switches at the foot of the Controller page,
    // where they stay usable during a run.
    void setSimulatedPortPanel(QWidget* panel);
    // The trace the View menu's "&Trace..." shows; without one the item is
    // disabled.
    void setTrace(TraceRecorder* trace);
    // The Trace window, made when first opened.
    TraceWindow* traceWindow() const { return traceWindow_; }
    QAction* traceAction() const { return traceAction_; }
    void showTraceWindow();

    // --- View ---
    void logLineChanged(int index) override;
    void logCleared() override;
    void inputLampsChanged(std::uint8_t lamps) override;
    void outputLampsChanged(std::uint8_t lamps) override;
    void controlsChanged() override;
    void timerAnimationChanged(int k) override;
    void portChanged() override;
    void bottomRowChanged() override;
    void showRunWheel() override;
    void labelsChanged() override;
    void scanMeterChanged() override;
    void showCodeLine(int line) override;
    void testerOutputLampsChanged(std::uint8_t lamps) override;
    void testerInputLampsChanged(std::uint8_t lamps) override;
    void testerReadoutChanged() override;
    void testerCaptionsChanged() override;

    // --- For the composition root and the tests ---
    Session& session() { return session_; }
    QTabWidget* tabs() const { return tabs_; }
    ControllerPage* controllerPage() const { return controllerPage_; }
    TimersCountersPage* timersCountersPage() const { return timersPage_; }
    LabelsEventsPage* labelsEventsPage() const { return labelsPage_; }
    DatesPage* datesPage() const { return datesPage_; }
    DailyPage* dailyPage() const { return dailyPage_; }
    IoTesterPage* ioTesterPage() const { return testerPage_; }
    TimeHelpBox* timeHelpBox() const { return timeHelp_; }
    QPlainTextEdit* codeEditor() const { return codeEditor_; }
    QuickHelpView* quickHelp() const { return quickHelp_; }
    QPushButton* runButton() const { return run_; }
    QPushButton* stopButton() const { return stop_; }
    QPushButton* clearLogButton() const { return clearLog_; }
    QPushButton* closeButton() const { return close_; }
    QToolButton* helpPanel() const { return helpPanel_; }
    QLabel* fileLabel() const { return fileLabel_; }
    QLabel* portStatusLabel() const { return portStatus_; }
    // The scan rate on the status line, beside the port status.
    QLabel* scanRateLabel() const { return scanRate_; }
    CodeHighlighter* codeHighlighter() const { return codeHighlighter_; }
    QLabel* modbusStatusLabel() const { return modbusStatus_; }
    QLabel* mqttStatusLabel() const { return mqttStatus_; }
    QMenu* fileMenu() const { return fileMenu_; }
    // The File menu's items, in their order: "&Load All...", "Load &Code...",
    // "&Save All...", "Save C&ode...", "Save &Event Log...", "E&xit".
    QAction* fileAction(int index) const { return fileActions_[static_cast<std::size_t>(index)]; }
    QMenu* portMenu() const { return portMenu_; }
    QMenu* helpMenu() const { return helpMenu_; }
    QAction* lpt1Action() const { return lpt1_; }
    QAction* lpt2Action() const { return lpt2_; }
    QAction* inputsActiveHighAction() const { return activeHigh_; }
    QAction* disableOutputsAction() const { return disableOutputs_; }
    AboutBox* aboutBox() const { return about_; }
    InformationBox* informationBox() const { return information_; }
    QtColourChooser& colourChooser() { return *colourChooser_; }
    Page currentPage() const;
    // Brings the log view and the counter displays up to date at once.
    void flushView();

public slots:
    // The port backend in use (simulated or real, its state): its summary
    // in the status line, the whole line with the reasons in the hover hint.
    void setPortStatus(const zendrell::PortStatus& status);
    // One line about the Modbus/TCP server; none while it is off.
    void setModbusStatus(const QString& text);
    // One line about the MQTT client; none while it is off.
    void setMqttStatus(const QString& text);

signals:
    // After the page-change actions of the core have run: for the I/O
    // Tester page, once its polling has ended.
    void pageEntered(zendrell::Page page);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void placeAtStart();
    // "&Close" and "E&xit": the rule being evaluated ends, then the window
    // asks to close.
    void closeChosen();
    void buildMenus();
    QWidget* buildBottomRow();
    void onPageChanged(int index);
    void showPinHelp();

    Session& session_;
    QTabWidget* tabs_;
    std::array<QWidget*, 8> containers_{};
    ControllerPage* controllerPage_;
    QPlainTextEdit* codeEditor_;
    LabelsEventsPage* labelsPage_;
    TimersCountersPage* timersPage_;
    QuickHelpView* quickHelp_;
    TimeHelpBox* timeHelp_;
    DatesPage* datesPage_;
    DailyPage* dailyPage_;
    IoTesterPage* testerPage_;
    QToolButton* helpPanel_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* stop_ = nullptr;
    QLabel* fileLabel_ = nullptr;
    QPushButton* clearLog_ = nullptr;
    QPushButton* close_ = nullptr;
    QLabel* portStatus_;
    QLabel* scanRate_;
    CodeHighlighter* codeHighlighter_;
    QLabel* modbusStatus_;
    QLabel* mqttStatus_;
    QMenu* fileMenu_ = nullptr;
    QMenu* portMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QAction* traceAction_ = nullptr;
    TraceRecorder* trace_ = nullptr;
    TraceWindow* traceWindow_ = nullptr;
    std::array<QAction*, 6> fileActions_{};
    QAction* lpt1_ = nullptr;
    QAction* lpt2_ = nullptr;
    QAction* activeHigh_ = nullptr;
    QAction* disableOutputs_ = nullptr;
    InformationBox* information_;
    AboutBox* about_;
    std::unique_ptr<QtColourChooser> colourChooser_;
    Page shownPage_ = Page::Controller;
    bool runAnimating_ = false;
};

} // namespace zendrell::ui
