#include "event_log.h"

namespace zendrell {

void EventLog::put(const QString& text)
{
    // The wrap checks keep the cursor at 201 or below; should it ever be
    // past the last line, start the log afresh rather than write outside it.
    if (cursor_ < 0 || cursor_ >= LineCount)
        clearMemo();
    lines_[static_cast<std::size_t>(cursor_)] = text;
    lineOpen_ = true;
    if (onLineChanged)
        onLineChanged(cursor_);
}

void EventLog::raise(int wrapLimit)
{
    ++cursor_;
    lineOpen_ = false;
    if (wrapLimit >= 0 && cursor_ > wrapLimit)
        clearMemo();
    if (!notes_.empty()) {
        std::vector<QString> waiting;
        waiting.swap(notes_);
        for (const QString& text : waiting)
            write(text, DefaultLimit);
    }
}

void EventLog::note(const QString& text)
{
    if (lineOpen_)
        notes_.push_back(text);
    else
        write(text, DefaultLimit);
}

void EventLog::clearMemo()
{
    for (int i = 0; i < WorkingLines; ++i)
        lines_[static_cast<std::size_t>(i)].clear();
    cursor_ = 0;
    if (onCleared)
        onCleared();
}

} // namespace zendrell
