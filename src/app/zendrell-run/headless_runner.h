#pragma once

#include "runner_messages.h"
#include "session/session.h"

#include <QByteArrayList>
#include <QTextStream>
#include <functional>
#include <optional>

namespace zendrell {

// What a run needs to know: the port and the file to run, the scan's cycle.
struct RunOptions {
    QString portName = QStringLiteral("LPT2");
    // The code file's name as the system gave it: file names need not be
    // valid UTF-8, and only the bytes themselves open the file. A name ending
    // in ".prg" is a controller program file.
    QByteArray codeFile;
    bool portGiven = false; // --port was given
    // --cycle: nanoseconds per scan; 0 scans without pause.
    std::int64_t cycleNs = 0;
};

// What SIGUSR1 prints: "zendrell-run: 12345 scans, scan time min 12 µs,
// median 15 µs, max 1.2 ms, cycle 1 ms, 0 overruns" (free-running: "cycle
// free-running").
QString scanStatisticsLine(const ScanStatistics& statistics, std::int64_t cycleNs);

// The boxes of a run without a window: their texts go to standard error, one
// line each (a text that already starts with the box's title, "Error in Line
// 2", goes without the title), and any error or information box makes the
// run a failure.
class StreamDialogs final : public Dialogs {
public:
    explicit StreamDialogs(QTextStream& err, bool journal = false) : messages_(err, journal) {}
    void showMessage(BoxIcon icon, const QString& title, const QString& text, BoxPlacement) override;
    bool failed() const { return failed_; }
    // Standard error, for the runner's other lines.
    RunnerMessages& messages() { return messages_; }

private:
    RunnerMessages messages_;
    bool failed_ = false;
};

// Every event-log line goes to standard output as it is written. Standard
// output that cannot be written (its reader went away) does not end the run:
// the log is no longer written, and standard error says so once.
class StreamLogView final : public View {
public:
    StreamLogView(const Controller& controller, QTextStream& out, RunnerMessages& messages)
        : controller_(controller), out_(out), messages_(messages)
    {
    }
    void logLineChanged(int index) override;

private:
    const Controller& controller_;
    QTextStream& out_;
    RunnerMessages& messages_;
    bool outputLost_ = false;
};

// The files a run uses, known before the port is touched: the program file
// (none for a code file run alone) and the code file.
struct RunFiles {
    QString programFile;
    QString codeFile;
};

// "zendrell-run 3.0: program file /etc/zendrell/boiler.prg, code file
// /etc/zendrell/boiler.cde": the first line of a run.
QString runFilesLine(const RunFiles& files);

// What the runner does at two moments of a run: once the files are known
// (before anything else is said), and just before the run.
struct RunHooks {
    std::function<void(const RunFiles&)> filesKnown;
    std::function<void()> runStarting;
};

// Runs the code file on the controller with the window's start-up defaults and
// the port of the options as the only port it selects, or a controller program
// file (runProgramFile), until the run ends (a stop, an error). Returns the
// exit code: 0 for a run ended by the stop procedure alone, 1 for a program,
// port or file error.
int runHeadless(Session& session, StreamDialogs& dialogs, const RunOptions& options, const RunHooks& hooks = {});

// A controller program file rather than a code file: its name ends in ".prg"
// (any letter case).
bool isProgramFileName(const QByteArray& path);

// Loads the controller program file as the window's start-up does (port,
// input sense, disabled outputs, the output byte back on the port, presets,
// texts, dates, times, latches, the code file it names), then runs the code.
// `--port` selects its port in place of the program's. A program file that
// cannot be read, a code file it names that cannot be opened, or a setting
// that does not convert ends it with exit code 1 before the port is driven.
int runProgramFile(Session& session, StreamDialogs& dialogs, const RunOptions& options, const RunHooks& hooks = {});

} // namespace zendrell
