/*
 * Mirrors the event log into a text document that has one block per log line. Change notices only
 * set a flag for the line and request a refresh; the refresh later reads the flagged lines from
 * the log and replaces those whose text differs. Several changes to one line between two refreshes
 * therefore cost one replacement. The log is held by reference and must outlive the view.
 */
#include "event_log_view.h"

#include "engine/event_log.h"
#include "ui_fonts.h"

#include <QFontMetrics>
#include <QTextBlock>
#include <QTextCursor>

namespace zendrell::ui {

EventLogView::EventLogView(const EventLog& log, QWidget* parent)
    : QPlainTextEdit(parent),
      log_(log),
      dirty_(EventLog::LineCount, false),
      refresh_([this] { refreshLines(); })
{
    setObjectName(QStringLiteral("eventLog"));
    setReadOnly(true);
    setFont(fixedFont());
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setUndoRedoEnabled(false);
    // One newline fewer than lines: 203 newlines make 204 empty blocks, so block i stands for log
    // line i from the start.
    setPlainText(QString(EventLog::LineCount - 1, QLatin1Char('\n')));
    for (int i = 0; i < EventLog::LineCount; ++i)
        lineChanged(i);
    flush();
}

void EventLogView::lineChanged(int index)
{
    if (index < 0 || index >= EventLog::LineCount)
        return;
    dirty_[static_cast<std::size_t>(index)] = true;
    anyDirty_ = true;
    refresh_.request();
}

void EventLogView::cleared()
{
    // Only the working lines are flagged; lines past them keep what they show.
    for (int i = 0; i < EventLog::WorkingLines; ++i)
        dirty_[static_cast<std::size_t>(i)] = true;
    anyDirty_ = true;
    refresh_.request();
}

static QString shown(const QString& text)
{
    if (text.size() <= EventLogView::ShownLength)
        return text;
    return text.left(EventLogView::ShownLength) + QChar(0x2026);
}

void EventLogView::refreshLines()
{
    if (!anyDirty_)
        return;
    anyDirty_ = false;
    QTextDocument* doc = document();
    QTextCursor cursor(doc);
    // One edit block, so that the document handles all replacements as a single change.
    cursor.beginEditBlock();
    for (int i = 0; i < EventLog::LineCount; ++i) {
        if (!dirty_[static_cast<std::size_t>(i)])
            continue;
        dirty_[static_cast<std::size_t>(i)] = false;
        const QTextBlock block = doc->findBlockByNumber(i);
        const QString text = shown(log_.line(i));
        if (block.text() == text)
            continue;
        cursor.setPosition(block.position());
        // A block's length counts its separator: "abc" has length 4, and 3 characters are
        // selected. Taking the separator too would join two blocks and shift every later index.
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        cursor.insertText(text);
    }
    cursor.endEditBlock();
}

QString EventLogView::shownLine(int index) const
{
    return document()->findBlockByNumber(index).text();
}

QSize EventLogView::sizeHint() const
{
    const QFontMetrics fm(font());
    // About 44 columns and 12 lines: the 356 x 196 pixels of the usual font.
    return {std::max(356, fm.horizontalAdvance(QLatin1Char('0')) * 44 + 2 * frameWidth() + 20),
            std::max(196, fm.lineSpacing() * 12 + 2 * frameWidth())};
}

} // namespace zendrell::ui
