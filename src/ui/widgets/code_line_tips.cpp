#include "code_line_tips.h"

#include "code_editor.h"
#include "code_highlighter.h"

#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolTip>

namespace zendrell::ui {

namespace {

class CodeLineTips final : public QObject {
public:
    explicit CodeLineTips(QPlainTextEdit* editor) : QObject(editor), editor_(editor)
    {
        // A rule's hint in sight follows its values during a run.
        if (auto* live = qobject_cast<CodeEditor*>(editor))
            connect(live, &CodeEditor::liveMarksChanged, this, &CodeLineTips::followValues);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        const QTextCursor cursor = editor_->cursorForPosition(help->pos());
        // The cursor's line: below the last line no line is under the pointer.
        const QRect line = editor_->cursorRect(cursor);
        const bool onLine = help->pos().y() >= line.top() && help->pos().y() <= line.bottom();
        QString reasons = onLine ? CodeHighlighter::reasonsOf(cursor.block()) : QString();
        // During a run a rule's steps come first.
        if (const auto* live = qobject_cast<const CodeEditor*>(editor_); live && onLine)
            reasons = live->hintOf(cursor.block().blockNumber(), reasons);
        if (reasons.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        const QRect area(0, line.top(), editor_->viewport()->width(), line.height());
        shown_ = {cursor.block().blockNumber(), help->globalPos(), area, Qt::convertFromPlainText(reasons, Qt::WhiteSpacePre)};
        QToolTip::showText(shown_.at, shown_.html, editor_->viewport(), area);
        return true;
    }

private:
    void followValues()
    {
        const auto* live = qobject_cast<const CodeEditor*>(editor_);
        if (shown_.line < 0 || !QToolTip::isVisible() || QToolTip::text() != shown_.html)
            return;
        const QTextBlock block = editor_->document()->findBlockByNumber(shown_.line);
        const QString text = live->hintOf(shown_.line, CodeHighlighter::reasonsOf(block));
        const QString html = Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
        if (text.isEmpty()) {
            // The run ended: no steps to show any more.
            QToolTip::hideText();
            shown_.line = -1;
            return;
        }
        if (html == shown_.html)
            return;
        shown_.html = html;
        QToolTip::showText(shown_.at, html, editor_->viewport(), shown_.area);
    }

    // The tip last shown: its line, where, and its text.
    struct Shown {
        int line = -1;
        QPoint at;
        QRect area;
        QString html;
    };
    QPlainTextEdit* editor_;
    Shown shown_;
};

} // namespace

void installCodeLineTips(QPlainTextEdit* editor)
{
    editor->viewport()->installEventFilter(new CodeLineTips(editor));
}

} // namespace zendrell::ui
