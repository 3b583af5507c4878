/*
 * Carries SIGUSR1 from the handler to the event loop in one flag, so several signals before a take
 * yield one request.
 */
#include "statistics_signal.h"

#include <csignal>

namespace zendrell {

namespace {

volatile std::sig_atomic_t statisticsRequested = 0;

void onStatisticsSignal(int) { statisticsRequested = 1; }

} // namespace

void installStatisticsSignal()
{
    struct sigaction action {};
    action.sa_handler = onStatisticsSignal;
    sigemptyset(&action.sa_mask);
    // System calls that can be restarted resume after the handler.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR1, &action, nullptr);
}

bool takeStatisticsRequest()
{
    if (!statisticsRequested)
        return false;
    statisticsRequested = 0;
    return true;
}

} // namespace zendrell
