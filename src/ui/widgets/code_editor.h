#pragma once

#include "engine/program_code.h"

#include <QHash>
#include <QPlainTextEdit>
#include <optional>
#include <vector>

namespace zendrell::ui {

// The Program Code page's editor. While a run shows, a margin holds a lamp
// per rule (the value it last drove) and every operand is marked on or off;
// idle, the margin stays empty and the words carry no marks.
class CodeEditor final : public QPlainTextEdit {
    Q_OBJECT
public:
    struct OperandMark {
        TextSpan span;
        bool on = false;
        bool operator==(const OperandMark&) const = default;
    };
    // What a line shows during a run.
    struct LineMarks {
        std::optional<bool> lamp; // none: the line has driven nothing
        std::vector<OperandMark> operands;
        QString steps; // the rule's steps in words, for the hint
        bool operator==(const LineMarks&) const = default;
    };

    explicit CodeEditor(QWidget* parent = nullptr);

    // The marks of every line, in order; none while no run shows. Repaints
    // only what changed.
    void setLiveMarks(std::vector<LineMarks> marks);
    const std::vector<LineMarks>& liveMarks() const { return marks_; }
    // The hover hint of a line: its steps during a run, then `reasons`.
    QString hintOf(int line, const QString& reasons) const;

    QWidget* lampMargin() const;
    // Where line `line`'s lamp stands in the margin (empty when out of sight).
    QRect lampRect(int line) const;
    // The stretch of the viewport that a line's word covers.
    QRect wordRect(int line, TextSpan span) const;

signals:
    // The marks changed: a hint in sight may show new steps.
    void liveMarksChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class LampMargin;
    void paintMargin(QPaintEvent* event);
    QRect lineRect(const QTextBlock& block) const;
    // Asks for the repaint of what differs between the marks of a line.
    void updateLine(int line, const LineMarks* before, const LineMarks* after);
    // A word's left and right within its line's layout; measuring a line
    // shapes its text anew each time, so a run's words are measured once.
    std::pair<qreal, qreal> wordExtent(const QTextBlock& block, TextSpan span) const;

    LampMargin* margin_;
    std::vector<LineMarks> marks_;
    mutable QHash<quint64, std::pair<qreal, qreal>> extents_;
};

} // namespace zendrell::ui
