#pragma once

#include <QObject>
#include <functional>

namespace zendrell::ui {

// Runs a function once at the next pass of the event loop however often it
// was requested before: widgets that the scan can change thousands of times
// a second (log lines, counter displays) repaint at most once per pass.
class DeferredCall final : public QObject {
    Q_OBJECT
public:
    explicit DeferredCall(std::function<void()> fn, QObject* parent = nullptr)
        : QObject(parent), fn_(std::move(fn)) {}

    void request()
    {
        if (pending_)
            return;
        pending_ = true;
        QMetaObject::invokeMethod(this, &DeferredCall::runNow, Qt::QueuedConnection);
    }
    bool isPending() const { return pending_; }

    // Runs it now if requested (tests, and before anything reads the widgets).
    void runNow()
    {
        if (!pending_)
            return;
        pending_ = false;
        fn_();
    }

private:
    std::function<void()> fn_;
    bool pending_ = false;
};

} // namespace zendrell::ui
