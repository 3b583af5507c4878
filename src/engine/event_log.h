#pragma once

#include <QString>
#include <array>
#include <functional>
#include <vector>

namespace zendrell {

// The event log: 204 fixed lines, written one at a time at the cursor. Lines
// 0-200 are the working area that clearMemo() blanks; nothing inserts or
// deletes lines.
class EventLog {
public:
    static constexpr int LineCount = 204;
    static constexpr int WorkingLines = 201;
    // Wrap limits: the cursor passing the limit after a write blanks the log.
    static constexpr int StartedLimit = 199;
    static constexpr int DefaultLimit = 200;

    const QString& line(int index) const { return lines_[static_cast<std::size_t>(index)]; }
    int cursor() const { return cursor_; }

    // Replaces the line at the cursor; the cursor stays.
    void put(const QString& text);
    // Raises the cursor, then blanks the log when it passed wrapLimit
    // (a negative limit: no wrap check).
    void raise(int wrapLimit);
    void write(const QString& text, int wrapLimit)
    {
        put(text);
        raise(wrapLimit);
    }
    // A line from outside the controller's own writers (a port fault). It is
    // written at once, or after the raise that completes a line put but not
    // yet raised (the token error while its box is open, a sound playing).
    void note(const QString& text);
    void clearMemo();
    // For tests: place the cursor.
    void setCursor(int c) { cursor_ = c; }

    std::function<void(int)> onLineChanged;
    std::function<void()> onCleared;

private:
    std::array<QString, LineCount> lines_;
    int cursor_ = 0;
    bool lineOpen_ = false;
    std::vector<QString> notes_;
};

} // namespace zendrell
