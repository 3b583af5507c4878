#include "stop_signals.h"

#include <csignal>
#include <unistd.h>

namespace zendrell {

namespace {

// The end of a session (SIGHUP: the terminal closed, or the service
// manager's reload) stops a run as SIGINT and SIGTERM do.
constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t runStarted = 0;
volatile std::sig_atomic_t stopRequested = 0;

void onStopSignal(int)
{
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
    for (int signal : StopSignals)
        sigaddset(&action.sa_mask, signal);
    // Calls the event loop makes go on after the flag is raised.
    action.sa_flags = SA_RESTART;
    for (int signal : StopSignals)
        ::sigaction(signal, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
}

void stopSignalsStopTheRun() { runStarted = 1; }

bool stopSignalPending() { return stopRequested != 0; }

bool takeStopSignal()
{
    if (!stopRequested)
        return false;
    stopRequested = 0;
    return true;
}

} // namespace zendrell
