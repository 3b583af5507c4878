#pragma once

#include "host/clock.h"
#include "host/dialogs.h"
#include "host/event_pump.h"
#include "host/port_io.h"
#include "host/sound.h"
#include "trace/trace_recorder.h"
#include "host/timer_service.h"
#include "calendar/event_schedule.h"
#include "controller_state.h"
#include "controls_state.h"
#include "counter_bank.h"
#include "event_log.h"
#include "flasher.h"
#include "program_code.h"
#include "recorded_rule.h"
#include "scan_meter.h"
#include "setup/setup_model.h"
#include "switch_on_edge.h"
#include "timer_bank.h"
#include "view.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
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

// The controller: the scan cycle, the reading and driving of points, the port
// logic and the event log. It reads its program, presets and port settings
// from the set-up model and the calendar flags from the schedule; the point
// families own their state.
class Controller {
public:
    Controller(Services services, SetupModel& setup, EventSchedule& schedule);
    ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    void setView(View* view) { view_ = view ? view : &nullView_; }
    // Where the changes of the points go as they happen; none (the default)
    // records nothing. The recorder must outlive its use here.
    void setTrace(TraceRecorder* trace);
    TraceRecorder* trace() const { return trace_; }
    View& view() { return *view_; }
    // Told the line number (from 1) after a run stopped with "Error in Line N"
    // and its box was closed.
    void setLineErrorHandler(std::function<void(int line)> handler) { lineErrorHandler_ = std::move(handler); }

    // --- Commands (each catches conversion errors and shows the report) ---
    // The Run button: checks and lower-cases the code, then scans until stopped.
    // Returns when the scan cycle ends. A text that does not convert (a
    // preset, a date or a time) ends the run with the stop procedure, then
    // its box.
    void run();
    // The stop procedure: ends a run and returns the window to idle.
    void stop();
    // "Clear Log".
    void clearLog() { blankLog(); }
    // A click in a preset field (timers, counters, flasher) stops the run.
    void presetClicked() { stop(); }
    // Leaving a preset field: empty becomes "0", above 65535 becomes "65535".
    void presetLeft(Field& field);
    // The sound file field's Browse ended with a chosen path, or empty when it
    // was cancelled: a text typed into the field takes effect only here.
    void soundFileBrowsed(const QString& chosen);
    // Plays the sound path once without waiting; nothing is logged.
    void testPlay();

    // Fixed-cycle mode: one whole scan per period, sleeping between scans
    // while events run; 0 (the default) scans without pause. Takes effect at
    // the next Run.
    void setCyclePeriodNs(std::int64_t ns) { cycleNs_ = ns > 0 ? ns : 0; }
    std::int64_t cyclePeriodNs() const { return cycleNs_; }

    // --- Operations ---
    // Resets the controller state for a run.
    void clear();
    // Blanks the event log and puts the cursor at line 0.
    void blankLog() { log_.clearMemo(); }
    // Value of an input point / drives an output point, by number text.
    bool get(const QString& numberText) { return get(Token::classify(numberText)); }
    void setOutput(const QString& numberText, bool value) { setOutput(Token::classify(numberText), value); }
    // Shows a byte on the output lamps, inverts the tester toggles of its set
    // bits and commits it.
    void showAndCommitOutputs(std::uint8_t value);
    // Writes a byte to the data register unless outputs are disabled, and shows
    // it in the tester's fields.
    void commitOutputByte(std::uint8_t value);
    // Selects the port by name: "LPT1", "LPT2" or an address text. Nothing is
    // written to it. Throws ConversionError for a name that does not convert.
    void selectPort(const QString& name);
    // The address a port name selects. Throws ConversionError for a name that
    // does not convert.
    static std::uint16_t portAddressOf(const QString& name);
    // Writes a time-stamped line ("<stamp>  <text>") with a wrap limit.
    void writeStamped(const QString& text, int wrapLimit);
    QString timeStamp() const;
    // "<stamp>  <text>": the form of every time-stamped log line.
    QString stamped(const QString& text) const { return timeStamp() + QStringLiteral("  ") + text; }
    // A time-stamped line from outside the program (a port fault): never
    // lands on a line the controller has written but not yet completed.
    void writeNotice(const QString& text);
    // The window is closing: the scan cycle beneath drives nothing more and
    // ends, as after the stop procedure, without a "Stopped" line.
    void haltForClosing();
    // The stop procedure (or the closing) has run since the innermost scan
    // cycle in progress started: the rest of that cycle drives nothing.
    bool scanHalted() const { return cycleActive_ && stopCount_ != cycleStopsAtStart_; }
    // The next switch-on of output 91 plays the sound, whatever came before.
    void rearmSound() { soundEdge_.reset(); }
    // Latch 9-15 set from outside the program (a panel's push button), as a
    // rule driving it would; no yield, nothing else changes. Made while a
    // rule is under way (in one of its yields), it lands when that rule ends.
    void driveLatch(int n, bool on);
    // The five real inputs as the status register gives them now, with the
    // input sense (bit n-1 = input n), or nothing before a port is selected.
    // Neither the decoded inputs of the state nor the lamps change.
    std::optional<std::uint8_t> readInputsNow();

    // --- State, read-only ---
    const ControllerState& state() const { return state_; }
    const SetupModel& setup() const { return setup_; }
    const EventLog& log() const { return log_; }
    const ControlsState& controls() const { return controls_; }
    const CounterBank& counters() const { return counters_; }
    const TimerBank& timers() const { return timers_; }
    CounterBank& counters() { return counters_; }
    // Message 50 + k / the sound was played for the current switch-on.
    bool messageLogged(int k) const { return messageEdges_[static_cast<std::size_t>(k)].acted(); }
    bool soundPlayed() const { return soundEdge_.acted(); }
    bool dateFlag(int n) const { return schedule_.dateFlag(n); }
    bool dailyFlag(int n) const { return schedule_.dailyFlag(n); }
    TimerAnimation timerAnimation(int k) const { return timers_.animation(k); }
    std::uint8_t inputLamps() const { return inputLamps_; }
    std::uint8_t outputLamps() const { return outputLamps_; }
    // The I/O Tester page's output lamps d1-d8: they follow every byte shown
    // on the output lamps, and the tester's bit buttons light them one by one.
    std::uint8_t testerOutputLamps() const { return testerOutputLamps_; }
    // Which Port menu item carries the check mark: 1, 2, or 0 for neither.
    int checkedLpt() const { return checkedLpt_; }
    // The I/O tester's byte fields, decimal and two hexadecimal digits.
    Field& testerDecimal() { return testerDecimal_; }
    Field& testerHex() { return testerHex_; }
    // Counts evaluation steps (the benchmark's unit of work).
    std::uint64_t evaluationSteps() const { return steps_; }
    // Scans that ran to their last line, since the controller was built.
    std::uint64_t completedScans() const { return completedScans_; }
    const IntervalTimer& flasherTimer() const { return flasher_.timer(); }
    // Scans per second and the last scan's length while a run scans.
    const ScanMeter& scanMeter() const { return scanMeter_; }
    bool flasherOn() const { return flasher_.on(); }
    // The value the scan last drove on line `line` (from 0) of the code in
    // this run; nothing before it drove there, or for another code.
    std::optional<bool> lastDriven(std::size_t line) const;
    Services& services() { return services_; }

    // --- For the core's own commands (port menu, tester, pages, files) ---
    // Paints the tester's output lamps only (a bit button).
    void showTesterOutputLamps(std::uint8_t lamps);
    SetupModel& setupModel() { return setup_; }
    ControllerState& mutableState() { return state_; }
    EventLog& mutableLog() { return log_; }

private:
    // A line that cannot be replayed makes more yields than any pump passes.
    static constexpr std::uint32_t NotReplayed = UINT32_MAX;
    // One read or drive of a recorded rule, bound to what it reads or
    // drives, with the evaluation steps that begin before it.
    struct ReplayAction {
        enum Kind : std::uint8_t {
            ReadInput,        // the status register; `bit` is the input's mask
            ReadInputUnshown, // the status register, reading false and lighting no lamp
            ReadValue,        // *value
            ReadPoint,        // as readPoint(*token)
            DriveOutput,      // the output byte's `bit`
            DriveEchoedOutput, // *value and the output byte's `bit`
            DriveValue,       // *value
            DriveNothing,
            DrivePoint,       // as applyDrive(*token)
        };
        Kind kind = DriveNothing;
        std::uint8_t steps = 0;
        bool readWhen = false; // reads: the value so far at which the point is read
        bool negate = false;
        std::uint8_t bit = 0;
        std::int8_t traceSignal = -1; // drives: the point's signal in the trace
        union {
            bool* value;
            const Token* token = nullptr;
        };
        bool reads() const { return kind <= ReadPoint; }
    };
    // What the scan reads of a line when it replays it, kept apart from the
    // line's text and tokens: the whole program's fit in a few cache lines,
    // which a scan after a sleep finds cold.
    struct ReplayLine {
        // The yields the line makes in all when replayed (its opening, its
        // splitting steps, the record's most and its end), or NotReplayed; a
        // comment's one, a short line's two. The scan replays the line when
        // the pump passes more.
        std::uint32_t yields = NotReplayed;
        std::uint32_t splitSteps = 0; // yields a split of the line makes (its blanks + 1)
        std::uint32_t firstAction = 0; // in CompiledProgram::actions
        std::uint16_t actions = 0;
        std::uint8_t trailingSteps = 0; // steps after the last action
        std::uint16_t steps = 0;        // all its steps
        // It reads a calendar event: its steps see the clock as it moves.
        bool readsCalendar = false;
        bool isRule = false;
        // What the rule last drove, for those who watch the run: 0 nothing
        // yet, 1 off, 2 on. The scan's one store per line for them.
        std::uint8_t driven = 0;
    };
    struct CompiledLine {
        QString text;
        LineKind kind = LineKind::Short;
        bool split = false;
        std::vector<Token> tokens;
        RecordedRule recorded; // of `tokens`, once split
    };
    struct CompiledProgram {
        unsigned revision = 0;
        std::vector<CompiledLine> lines;
        std::vector<ReplayLine> replayLines; // one per line
        std::vector<ReplayAction> actions;  // of every line bound so far
    };

    struct LiveSteps;

    void runScanCycle();
    // Fixed-cycle mode, after a scan that ended at `scanEnd`: counts an
    // overrun, then sleeps until `cycleStart` (moved on by one period), or
    // starts the next scan at once when it is behind. False: the run was
    // stopped meanwhile.
    bool waitForNextCycle(std::int64_t& cycleStart, std::int64_t scanEnd, std::uint64_t stopsAtStart);
    // Returns false when the run ends at once (a bad token).
    bool scan();
    void evaluate(CompiledLine& line, std::uint8_t& driven);
    // Where a rule reads the real inputs, taken once for many reads.
    struct ReadPort {
        PortIo& io;
        std::uint16_t statusAddress;
        bool activeHigh; // the input sense
    };
    ReadPort readPort() const
    {
        return {services_.port, static_cast<std::uint16_t>(state_.portAddress + 1), setup_.inputsActiveHigh};
    }
    // The line's rule from its record, where no handler runs in its yields:
    // the same steps, reads and drives as evaluate(), its yields (and the
    // `before` made ahead of them) passed on to the pump at once; what it
    // drives is kept in the line as evaluate() keeps it.
    // `eachStepLooks`: every step refreshes the calendar (see replay()).
    void replay(const CompiledProgram& program, ReplayLine& line, std::uint32_t before, bool eachStepLooks,
                ReadPort port);
    // One line's replay, `before` yields made ahead of its record.
    void replayLine(const CompiledProgram& program, ReplayLine& line, std::uint32_t before);
    // Replays lines from `i` on (before `end`) while the pump passes all
    // their yields, each passed on at once; returns the first line left.
    std::size_t replayLines(CompiledProgram& program, std::size_t i, std::size_t end);
    // Whether the steps of rules replayed at tick count `ticks` each look at
    // the calendar (see replay()).
    bool stepsLookAt(std::uint64_t ticks) const { return trace_ != nullptr || !schedule_.quietAt(ticks); }
    // Binds line i's record to the points (ReplayAction), once split.
    void bindReplay(CompiledProgram& program, std::size_t i);
    // Steps of a replayed rule where each looks at the clock, counted in
    // `yields` as they are made.
    void takeSteps(int steps, std::uint32_t& yields);
    void driveOutputBit(std::uint8_t bit, bool value);
    // showAndCommitOutputs() and commitOutputByte() where a rule drives.
    void showAndCommit(std::uint8_t value);
    void commit(std::uint8_t value);
    // Writes the byte into the tester's fields.
    [[gnu::noinline, gnu::cold]] void showInTester(std::uint8_t value);
    void traceDriven(int signal, bool value);
    bool get(const Token& t);
    void setOutput(const Token& t, bool value);
    // What a read or a drive of a converting number does, after its yield.
    bool readPoint(const Token& t);
    void drivePoint(const Token& t, bool value);
    bool readRealInput(const Token& t);
    // Reads the status register; lights the input lamps and gives the
    // input of `mask` when `shown`, else gives false.
    bool readInputBit(ReadPort port, std::uint8_t mask, bool shown);
    // replay(), its steps looking at the calendar or not.
    template <bool EachStepLooks>
    [[gnu::always_inline]] void replayRule(const CompiledProgram& program, ReplayLine& line, std::uint32_t before, ReadPort port);
    // What driving a timer, counter, counter reset or message does (or any
    // point but the sound), the trace aside.
    void applyDrive(const Token& t, bool value);
    void driveRealOutput(int n, bool value);
    void logMessage(int k, bool value);
    void setLatch(int n, bool on);
    void setPendingLatches();
    void playSound(bool value);
    std::shared_ptr<CompiledProgram> program();
    void programError(const QString& text);

    void setControls(const ControlsState& c);
    void showOutputLamps(std::uint8_t lamps);
    void showInputLamps(std::uint8_t lamps);

    Services services_;
    SetupModel& setup_;
    EventSchedule& schedule_;
    View nullView_;
    View* view_ = &nullView_;
    TraceRecorder* trace_ = nullptr;
    ControllerState state_;
    ControlsState controls_;
    EventLog log_;
    TimerBank timers_;
    CounterBank counters_;
    Flasher flasher_;
    ScanMeter scanMeter_;
    std::function<void(int)> lineErrorHandler_;
    std::array<SwitchOnEdge, 6> messageEdges_; // 1-5
    SwitchOnEdge soundEdge_;
    Field testerDecimal_{QString(), 3};
    Field testerHex_{QString(), 2};
    std::uint8_t inputLamps_ = 0;
    std::uint8_t outputLamps_ = 0;
    std::uint8_t testerOutputLamps_ = 0;
    int checkedLpt_ = 0;
    // The tester fields were last written with this byte at these revisions.
    int shownByte_ = -1;
    unsigned shownDecimalRevision_ = 0;
    unsigned shownHexRevision_ = 0;
    // Counts stop procedures (and closings): a scan cycle during which one ran
    // drives nothing more and ends.
    std::uint64_t stopCount_ = 0;
    // The count when the innermost cycle in progress started.
    std::uint64_t cycleStopsAtStart_ = 0;
    bool cycleActive_ = false;
    // A rule is being evaluated with handlers in its yields; the latches
    // written from outside meanwhile (bit n: latch n) and their values.
    bool ruleUnderWay_ = false;
    std::uint16_t pendingLatches_ = 0;
    std::uint16_t pendingLatchValues_ = 0;
    std::uint64_t steps_ = 0;
    std::uint64_t completedScans_ = 0;
    std::int64_t cycleNs_ = 0;
    std::shared_ptr<CompiledProgram> program_;
};

} // namespace zendrell
