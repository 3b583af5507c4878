#pragma once

#include <QString>
#include <QTextStream>

namespace zendrell {

// How much a line of standard error matters, as the journal ranks it
// (sd-daemon(3): "<3>" error, "<4>" warning, "<6>" information).
enum class MessagePriority { Error = 3, Warning = 4, Info = 6 };

// Everything zendrell-run says on standard error goes through here: one line
// per event (the line breaks of a text become ": "), and, when standard error
// is the journal, the priority in front so that `journalctl -p err` finds the
// errors. A line is cut only past what any path or status needs; texts that
// can be of any length (a rule, a setting) are cut shorter by the caller.
class RunnerMessages {
public:
    RunnerMessages(QTextStream& err, bool journal) : err_(err), journal_(journal) {}

    void write(MessagePriority priority, const QString& text);
    void error(const QString& text) { write(MessagePriority::Error, text); }
    void warning(const QString& text) { write(MessagePriority::Warning, text); }
    void info(const QString& text) { write(MessagePriority::Info, text); }

    // Longest part of a line written.
    static constexpr int MaxLine = 4096;
    // The one line a message becomes, without the priority: each of its
    // lines trimmed and cut to `maxPart` characters, then joined by ": ".
    static QString oneLine(const QString& text, int maxPart);

private:
    QTextStream& err_;
    bool journal_;
};

// True when standard error is a stream of systemd's journal: JOURNAL_STREAM
// names its device and inode (as sd-daemon(3) says to check).
bool standardErrorIsJournal();

} // namespace zendrell
