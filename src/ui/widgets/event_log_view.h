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
//
// Like a terminal, the view keeps the log's writing position (its cursor
// line) in sight while the user has not scrolled it out of sight. It follows
// the writing again as soon as that line is in sight once more, whether the
// user scrolled back to it or the log came back to the lines on screen (the
// log blanked and written from its top), and when asked to (Clear Log, Run).
// The text area is a whole number of lines high, so no line shows cut.
class EventLogView final : public QPlainTextEdit {
    Q_OBJECT
public:
    // Lines are shown cut to this many characters (a "Error: " line can carry
    // a token of megabytes); the log itself keeps them whole.
    static constexpr int ShownLength = 2000;
    // The blank around the text, in pixels.
    static constexpr int TextPadding = 4;

    explicit EventLogView(const EventLog& log, QWidget* parent = nullptr);

    void lineChanged(int index);
    void cleared();
    // Brings the view up to date at once.
    void flush() { refresh_.runNow(); }

    // The text of one shown line.
    QString shownLine(int index) const;

    QSize sizeHint() const override;

    // Whether new lines are kept in sight (the user has not scrolled away).
    bool followsWriting() const { return following_; }
    // Follows the writing position again, wherever the user scrolled to.
    void followWriting();

protected:
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshLines();
    int lineHeight() const;
    // Sets the margin below the text so that the text area holds whole lines.
    void fitWholeLines();
    bool lineFullyShown(int index) const;
    // Scrolls as little as needed to show the writing position whole.
    void bringIntoView(int writing);
    // The same for lines first to last, the last one winning.
    void bringIntoView(int first, int last);

    const EventLog& log_;
    std::vector<bool> dirty_;
    bool anyDirty_ = false;
    DeferredCall refresh_;
    int writingLine_ = 0;  // the log's cursor line at the last refresh
    bool following_ = true;
    bool placing_ = false; // set while the view scrolls or lays out itself
    int spareBelow_ = 0;   // the part of a line that does not fit
};

} // namespace zendrell::ui
