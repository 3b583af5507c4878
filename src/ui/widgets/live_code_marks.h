#pragma once

#include "code_editor.h"
#include "engine/rule_explanation.h"

#include <QObject>
#include <QTimer>

namespace zendrell {
class Controller;
}

namespace zendrell::ui {

// While a run goes on and the code editor shows, ten times a second: the
// editor's lamps, operand marks and hints from the core's explanation of
// every line. Never per scan; idle, the marks are gone.
class LiveCodeMarks final : public QObject {
    Q_OBJECT
public:
    static constexpr int IntervalMs = 100;

    LiveCodeMarks(const Controller& controller, CodeEditor* editor);

    void setRunning(bool running);
    bool running() const { return running_; }
    // The marks anew, at once.
    void refresh();

    static std::vector<CodeEditor::LineMarks> marksOf(const std::vector<RuleExplanation>& lines);

private:
    const Controller& controller_;
    CodeEditor* editor_;
    QTimer timer_;
    bool running_ = false;
};

} // namespace zendrell::ui
