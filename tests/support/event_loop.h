#pragma once

// Network tests in this process: Qt's sockets and timers on the event loop of
// one application object, run until what the test waits for has happened.
#include <QCoreApplication>
#include <chrono>

namespace zendrell::test {

// The process's one application object, made on first use.
inline QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "zendrell_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the event loop until the condition holds; false after `seconds` without.
template <typename Condition>
bool spinUntil(Condition condition, int seconds = 5)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

} // namespace zendrell::test
