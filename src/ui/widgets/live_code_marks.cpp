/*
 * Turns the explanation of the program into editor marks, driven by a timer that runs only between
 * setRunning(true) and setRunning(false).
 */
#include "live_code_marks.h"

#include "engine/controller.h"

namespace zendrell::ui {

LiveCodeMarks::LiveCodeMarks(const Controller& controller, CodeEditor* editor)
    : QObject(editor), controller_(controller), editor_(editor)
{
    timer_.setInterval(IntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // A page out of sight needs no marks until it shows.
        if (editor_->isVisible())
            refresh();
    });
}

void LiveCodeMarks::setRunning(bool running)
{
    if (running == running_)
        return;
    // Set before the call to refresh below, which does nothing while running_ is false.
    running_ = running;
    if (running) {
        timer_.start();
        // The first marks show at once rather than one interval later.
        refresh();
    } else {
        timer_.stop();
        editor_->setLiveMarks({});
    }
}

void LiveCodeMarks::refresh()
{
    if (!running_)
        return;
    editor_->setLiveMarks(marksOf(explainProgram(controller_)));
}

std::vector<CodeEditor::LineMarks> LiveCodeMarks::marksOf(const std::vector<RuleExplanation>& lines)
{
    // One entry for each line, in the same order, so a line without converting steps still keeps
    // its place with an empty operand list.
    std::vector<CodeEditor::LineMarks> marks(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const RuleExplanation& e = lines[i];
        CodeEditor::LineMarks& m = marks[i];
        m.lamp = e.lastDriven;
        for (const ExplainedStep& s : e.steps)
            if (s.converts)
                m.operands.push_back({s.operandSpan, s.value});
        m.steps = e.text();
    }
    return marks;
}

} // namespace zendrell::ui
