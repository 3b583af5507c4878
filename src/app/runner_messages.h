#pragma once

#include <QString>
#include <QTextStream>

namespace zendrell {

// How much a line of standard error matters, as the journal ranks it
// (sd-daemon(3): "<3>" error, "<4>" warning, "<6>" information).
enum class MessagePriority { Error = 3, Warning = 4, Info = 6 };

// Everything zendrell-run says on standard error goes through here: one line
// per event (the line breaks of a text become ": "), a long line cut to a
// readable length, and, when standard error is the journal, the priority in
// front so that `journalctl -p err` finds the errors.
class RunnerMessages {
public:
    RunnerMessages(QTextStream& err, bool journal) : err_(err), journal_(journal) {}

    void write(MessagePriority priority, const QString& text);
    void error(const QString& text) { write(MessagePriority::Error, text); }
    void warning(const QString& text) { write(MessagePriority::Warning, text); }
    void info(const QString& text) { write(MessagePriority::Info, text); }

    // The one line a message becomes, without the priority.
    static QString oneLine(const QString& text);

private:
    QTextStream& err_;
    bool journal_;
};

// True when standard error is a stream of systemd's journal: JOURNAL_STREAM
// names its device and inode (as sd-daemon(3) says to check).
bool standardErrorIsJournal();

} // namespace zendrell
