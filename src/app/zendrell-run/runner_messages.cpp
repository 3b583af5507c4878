/*
 * Writes each message to standard error as a single flushed line, with a priority prefix when the
 * stream belongs to the journal.
 */
#include "runner_messages.h"

#include "base/text_elide.h"
#include "terminal_text.h"

#include <QStringList>
#include <sys/stat.h>

namespace zendrell {

QString RunnerMessages::oneLine(const QString& text, int maxPart)
{
    QString flat = text;
    flat.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    flat.replace(u'\r', u'\n');
    // Runs of line breaks leave no empty parts: "a\r\n\r\nb" becomes "a: b".
    QStringList parts = flat.split(u'\n', Qt::SkipEmptyParts);
    for (QString& part : parts)
        part = elideForDisplay(part.trimmed(), maxPart);
    return parts.join(QStringLiteral(": "));
}

void RunnerMessages::write(MessagePriority priority, const QString& text)
{
    if (journal_)
        err_ << '<' << static_cast<int>(priority) << '>';
    // A control character would be obeyed by a terminal: it is shown escaped.
    err_ << escapeControls(oneLine(text, MaxLine)) << Qt::endl;
}

bool standardErrorIsJournal()
{
    const QByteArray stream = qgetenv("JOURNAL_STREAM");
    const qsizetype colon = stream.indexOf(':');
    // The value must read device:inode; a missing colon or an empty device means no journal.
    if (colon <= 0)
        return false;
    bool deviceOk = false, inodeOk = false;
    const qulonglong device = stream.left(colon).toULongLong(&deviceOk);
    const qulonglong inode = stream.mid(colon + 1).toULongLong(&inodeOk);
    struct stat st {};
    if (!deviceOk || !inodeOk || ::fstat(2, &st) != 0)
        return false;
    // The variable is inherited, so it may describe another stream; only a match with descriptor 2
    // itself counts.
    return st.st_dev == device && st.st_ino == inode;
}

} // namespace zendrell
