#include "stop_signals.h"

#include <csignal>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

namespace zendrell {

namespace {

// The end of a session (SIGHUP: the terminal closed, or the service
// manager's reload) stops a run as SIGINT and SIGTERM do.
constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t runStarted = 0;
volatile std::sig_atomic_t stopRequested = 0;
// Written only with the stop signals held.
char earlyRemoval[4096];

void onStopSignal(int)
{
    if (!runStarted) {
        if (earlyRemoval[0])
            ::unlink(earlyRemoval);
        ::_exit(0);
    }
    stopRequested = 1;
}

sigset_t stopSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : StopSignals)
        sigaddset(&set, signal);
    return set;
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

void stopSignalsStopTheRun()
{
    runStarted = 1;
    removeAtEarlyStop({});
}

void removeAtEarlyStop(const QByteArray& path)
{
    const StopSignalsHeld held;
    const bool fits = path.size() < static_cast<qsizetype>(sizeof earlyRemoval);
    std::memcpy(earlyRemoval, fits ? path.constData() : "", fits ? static_cast<size_t>(path.size()) : 0);
    earlyRemoval[fits ? path.size() : 0] = '\0';
}

StopSignalsHeld::StopSignalsHeld()
{
    const sigset_t set = stopSignalSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

StopSignalsHeld::~StopSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

bool stopSignalPending() { return stopRequested != 0; }

bool takeStopSignal()
{
    if (!stopRequested)
        return false;
    stopRequested = 0;
    return true;
}

} // namespace zendrell
