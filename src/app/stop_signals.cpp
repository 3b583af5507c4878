/*
 * Turns SIGINT and SIGTERM into a flag that takeStopSignal() reads and clears. Until
 * stopSignalsStopTheRun() is called, either signal ends the process at once with status 0.
 */
#include "stop_signals.h"

#include <csignal>
#include <unistd.h>

namespace zendrell {

namespace {

volatile std::sig_atomic_t runStarted = 0;
volatile std::sig_atomic_t stopRequested = 0;

void onStopSignal(int)
{
    // _exit() is allowed in a signal handler; exit() is not, as it runs exit handlers and flushes
    // streams.
    if (!runStarted)
        ::_exit(0);
    stopRequested = 1;
}

} // namespace

void installStopSignals()
{
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    // Calls the event loop makes go on after the flag is raised.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

void stopSignalsStopTheRun() { runStarted = 1; }

bool takeStopSignal()
{
    if (!stopRequested)
        return false;
    stopRequested = 0;
    return true;
}

} // namespace zendrell
