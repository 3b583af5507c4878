#pragma once

#include "deferred_call.h"

#include <QPlainTextEdit>
#include <vector>

namespace zendrell {
class EventLog;
}

namespace zendrell::ui {

// The event log view: read-only, fixed pitch, no wrap, always the 204
// lines of the EventLog. A changed line is replaced in place by its index; the
// repaint waits for the next pass of the event loop, so a program that logs
// every scan does not spend its time laying out text.
class EventLogView final : public QPlainTextEdit {
    Q_OBJECT
public:
    // Lines are shown cut to this many characters (a "Error: " line can carry
    // a token of megabytes); the log itself keeps them whole.
    static constexpr int ShownLength = 2000;

    explicit EventLogView(const EventLog& log, QWidget* parent = nullptr);

    void lineChanged(int index);
    void cleared();
    // Brings the view up to date at once.
    void flush() { refresh_.runNow(); }

    // The text of one shown line.
    QString shownLine(int index) const;

    QSize sizeHint() const override;

private:
    void refreshLines();

    const EventLog& log_;
    std::vector<bool> dirty_;
    bool anyDirty_ = false;
    DeferredCall refresh_;
};

} // namespace zendrell::ui
