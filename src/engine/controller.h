#pragma once

#include "calendar/calendar_events.h"
#include "clock.h"
#include "controller_state.h"
#include "controls_state.h"
#include "dialogs.h"
#include "event_log.h"
#include "event_pump.h"
#include "form.h"
#include "port_io.h"
#include "program_code.h"
#include "sound.h"
#include "timer_service.h"
#include "view.h"

#include <array>
#include <memory>
#include <vector>

namespace zendrell {

// The host services the controller reaches the world through.
struct Services {
    PortIo& port;
    Clock& clock;
    EventPump& pump;
    TimerService& timers;
    Sound& sound;
    Dialogs& dialogs;
};

// The controller: its state, the event log, the scan cycle and the point
// access. Every command of the window that touches the controller is a method
// here; the window only binds widgets to it.
class Controller {
public:
    explicit Controller(Services services);
    ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    void setView(View* view) { view_ = view ? view : &nullView_; }

    // --- Commands (each catches conversion errors and shows the report) ---
    // The Run button: checks and lower-cases the code, then scans until stopped.
    // Returns when the scan cycle ends.
    void run();
    // The stop procedure: ends a run and returns the window to idle.
    void stop();
    // "Clear Log".
    void clearLog() { clearMemo(); }
    // A click in a preset field (timers, counters, flasher) stops the run.
    void presetClicked() { stop(); }
    // Leaving a preset field: empty becomes "0", above 65535 becomes "65535".
    void presetLeft(Field& field);

    // --- Operations ---
    // Resets the controller state for a run.
    void clear();
    // Blanks the event log and puts the cursor at line 0.
    void clearMemo() { log_.clearMemo(); }
    // Value of an input point / drives an output point, by number text.
    bool get(const QString& numberText) { return get(Token::classify(numberText)); }
    void setOutput(const QString& numberText, bool value) { setOutput(Token::classify(numberText), value); }
    // Shows a byte on the output lamps, inverts the tester toggles of its set
    // bits and commits it.
    void doLights(std::uint8_t value);
    // Writes a byte to the data register unless outputs are disabled, and shows
    // it in the tester's fields.
    void updatePort(std::uint8_t value);
    // Selects the port by name: "LPT1", "LPT2" or an address text. Throws
    // ConversionError for a name that does not convert.
    void setPort(const QString& name);
    // The sound file field's Browse ended with a chosen path, or empty when it
    // was cancelled: a text typed into the field takes effect only here.
    void soundFileBrowsed(const QString& chosen);
    // Plays the sound path once without waiting; nothing is logged.
    void testPlay();
    // Writes a time-stamped line ("<stamp>  <text>") with a wrap limit.
    void writeStamped(const QString& text, int wrapLimit);
    QString timeStamp() const;
    // "<stamp>  <text>": the form of every time-stamped log line.
    QString stamped(const QString& text) const { return timeStamp() + QStringLiteral("  ") + text; }
    // A time-stamped line from outside the program (a port fault): never
    // lands on a line the controller has written but not yet completed.
    void writeNotice(const QString& text);

    // --- State ---
    ControllerState& state() { return state_; }
    const ControllerState& state() const { return state_; }
    Form& form() { return form_; }
    EventLog& log() { return log_; }
    const EventLog& log() const { return log_; }
    CalendarEvents& calendar() { return calendar_; }
    const ControlsState& controls() const { return controls_; }
    TimerAnimation timerAnimation(int k) const { return timerAnimations_[static_cast<std::size_t>(k)]; }
    std::uint8_t inputLamps() const { return inputLamps_; }
    std::uint8_t outputLamps() const { return outputLamps_; }
    // Which Port menu item carries the check mark: 1, 2, or 0 for neither.
    int checkedLpt() const { return checkedLpt_; }
    // Counts evaluation steps (the benchmark's unit of work).
    std::uint64_t evaluationSteps() const { return steps_; }
    IntervalTimer& flasherTimer() { return *flasherTimer_; }
    IntervalTimer& timer(int k) { return *timers_[static_cast<std::size_t>(k)]; }
    Services& services() { return services_; }

private:
    struct CompiledLine {
        QString text;
        LineKind kind = LineKind::Short;
        bool split = false;
        int splitSteps = 0; // yields a split of this line makes (its blanks + 1)
        std::vector<Token> tokens;
    };
    struct CompiledProgram {
        unsigned revision = 0;
        std::vector<CompiledLine> lines;
    };

    void runScanCycle();
    // Returns false when the run ends at once (a bad token).
    bool scan();
    void evaluate(const std::vector<Token>& tokens);
    bool get(const Token& t);
    void setOutput(const Token& t, bool value);
    bool readRealInput(const Token& t);
    std::shared_ptr<CompiledProgram> program();
    void programError(const QString& text);

    // Point families
    void timerEntry(int k, bool value);
    void countEntry(int k, bool value);
    void resetEntry(int k);
    void messageEntry(int n, bool value);
    void soundEntry(bool value);

    void setControls(const ControlsState& c);
    void setTimerAnimation(int k, TimerAnimation a);
    void showOutputLamps(std::uint8_t lamps);
    void showInputLamps(std::uint8_t lamps);
    void markChanged() { state_.programSaved = false; }

    Services services_;
    View nullView_;
    View* view_ = &nullView_;
    ControllerState state_;
    ControlsState controls_;
    Form form_;
    EventLog log_;
    CalendarEvents calendar_;
    std::array<TimerAnimation, 5> timerAnimations_{};
    std::array<std::unique_ptr<IntervalTimer>, 5> timers_;
    std::unique_ptr<IntervalTimer> flasherTimer_;
    std::uint8_t inputLamps_ = 0;
    std::uint8_t outputLamps_ = 0;
    int checkedLpt_ = 0;
    // The tester fields were last written with this byte at these revisions.
    int shownByte_ = -1;
    unsigned shownDecimalRevision_ = 0;
    unsigned shownHexRevision_ = 0;
    // Counts stop procedures: a scan cycle during which one ran never resumes.
    std::uint64_t stopCount_ = 0;
    std::uint64_t steps_ = 0;
    std::shared_ptr<CompiledProgram> program_;
};

} // namespace zendrell
