#pragma once

#include "engine/rule_check.h"

#include <QColor>
#include <QStringList>
#include <QSyntaxHighlighter>

class QPlainTextEdit;
class QTextBlock;

namespace zendrell {
class Field;
}

namespace zendrell::ui {

// Colours the code editor's words by kind and underlines a line Run would
// stop on or that does something other than it seems, each line on its own
// (the core's rule check), so typing costs one line's check. Lines the editor
// shows cut are checked whole, as the code field holds them.
class CodeHighlighter final : public QSyntaxHighlighter {
    Q_OBJECT
public:
    // The colours of one palette: dark on a light base, light on a dark one.
    struct Colours {
        QColor keyword;
        QColor point;
        QColor number;
        QColor comment;
        QColor bad;
        QColor stops; // the underline of a line Run stops on, or may
        QColor note;  // the underline of a line that runs but does less than it says
    };
    static Colours coloursFor(const QPalette& palette);

    // `shownLineLength` is the length past which the editor cuts lines.
    CodeHighlighter(QPlainTextEdit* editor, const Field& code, int shownLineLength);

    // Why a line is marked, one reason a line; empty when it is not.
    static QString reasonsOf(const QTextBlock& block);
    const Colours& colours() const { return colours_; }

protected:
    void highlightBlock(const QString& text) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The line as the code holds it, for the block being highlighted.
    QString wholeLine(const QString& shown) const;

    QPlainTextEdit* editor_;
    const Field& code_;
    int shownLineLength_;
    Colours colours_;
    int blockCount_ = 1;
    mutable unsigned linesRevision_ = 0;
    mutable bool linesTaken_ = false;
    mutable QStringList lines_;
};

} // namespace zendrell::ui
