/*
 * Answers tooltip requests on an editor's viewport: it finds the line under the pointer, takes the
 * reasons the highlighter stored with that line, and shows them or hides the tip.
 */
#include "code_line_tips.h"

#include "code_highlighter.h"

#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolTip>

namespace zendrell::ui {

namespace {

class CodeLineTips final : public QObject {
public:
    explicit CodeLineTips(QPlainTextEdit* editor) : QObject(editor), editor_(editor) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        const QTextCursor cursor = editor_->cursorForPosition(help->pos());
        // The cursor's line: below the last line no line is under the pointer.
        const QRect line = editor_->cursorRect(cursor);
        const QString reasons = help->pos().y() >= line.top() && help->pos().y() <= line.bottom()
                                    ? CodeHighlighter::reasonsOf(cursor.block())
                                    : QString();
        if (reasons.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        // Qt hides the tip once the pointer leaves this area, here the full width of the line.
        const QRect area(0, line.top(), editor_->viewport()->width(), line.height());
        // The conversion escapes characters such as < and keeps the line breaks between reasons.
        QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(reasons, Qt::WhiteSpacePre),
                           editor_->viewport(), area);
        return true;
    }

private:
    QPlainTextEdit* editor_;
};

} // namespace

void installCodeLineTips(QPlainTextEdit* editor)
{
    // The viewport receives the help events, with positions in its own coordinates, as
    // cursorForPosition expects. The editor owns the filter.
    editor->viewport()->installEventFilter(new CodeLineTips(editor));
}

} // namespace zendrell::ui
