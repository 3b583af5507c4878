#include "event_log_view.h"

#include "engine/event_log.h"
#include "ui_fonts.h"

#include <QFontMetrics>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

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
    // The padding around the text lies outside the text area, painted as
    // the text's background, so that lines start at its top edge whatever
    // the scroll position.
    document()->setDocumentMargin(0);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setViewportMargins(TextPadding, TextPadding, 0, 0);
    setPlainText(QString(EventLog::LineCount - 1, QLatin1Char('\n')));
    for (int i = 0; i < EventLog::LineCount; ++i)
        lineChanged(i);
    flush();
    // Any scrolling but the view's own tells whether the user stays with the
    // writing position or reads elsewhere.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!placing_ && isVisible())
            following_ = lineFullyShown(writingLine_);
    });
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
    const QScopedValueRollback placing(placing_, true);
    QTextDocument* doc = document();
    QTextCursor cursor(doc);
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
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        cursor.insertText(text);
    }
    cursor.endEditBlock();
    writingLine_ = std::clamp(log_.cursor(), 0, EventLog::LineCount - 1);
    if (!following_ && isVisible() && lineFullyShown(writingLine_))
        following_ = true;
    if (following_)
        bringIntoView(writingLine_);
}

void EventLogView::followWriting()
{
    following_ = true;
    flush();
    bringIntoView(writingLine_);
}

void EventLogView::bringIntoView(int writing)
{
    // The line last written stays in sight above the writing position.
    bringIntoView(std::max(0, writing - 1), writing);
}

int EventLogView::lineHeight() const
{
    return qRound(blockBoundingRect(document()->firstBlock()).height());
}

void EventLogView::fitWholeLines()
{
    const int height = lineHeight();
    if (height <= 0)
        return;
    const QScopedValueRollback placing(placing_, true);
    // Setting the margin lays the text area out at once; a second pass
    // catches a scroll bar that came or went with it.
    for (int pass = 0; pass < 2; ++pass) {
        const int spare = (viewport()->height() + spareBelow_) % height;
        if (spare == spareBelow_)
            break;
        spareBelow_ = spare;
        setViewportMargins(TextPadding, TextPadding, 0, spareBelow_);
    }
    if (following_)
        bringIntoView(writingLine_);
}

bool EventLogView::lineFullyShown(int index) const
{
    const QRectF line = blockBoundingGeometry(document()->findBlockByNumber(index)).translated(contentOffset());
    return line.top() >= 0 && line.bottom() <= viewport()->height();
}

void EventLogView::bringIntoView(int first, int last)
{
    const int height = lineHeight();
    if (height <= 0)
        return;
    const QScopedValueRollback placing(placing_, true);
    // Without wrapping, the scroll position is the number of the top line.
    QScrollBar* bar = verticalScrollBar();
    const int shown = std::max(1, viewport()->height() / height);
    if (first < bar->value())
        bar->setValue(first);
    if (last > bar->value() + shown - 1)
        bar->setValue(last - shown + 1);
}

bool EventLogView::viewportEvent(QEvent* event)
{
    const bool done = QPlainTextEdit::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        fitWholeLines();
    return done;
}

void EventLogView::resizeEvent(QResizeEvent* event)
{
    const QScopedValueRollback placing(placing_, true);
    QPlainTextEdit::resizeEvent(event);
}

void EventLogView::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitWholeLines();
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
