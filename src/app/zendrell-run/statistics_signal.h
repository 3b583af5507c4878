#pragma once

namespace zendrell {

// SIGUSR1 in the headless runner asks for the scan statistics on standard
// error. The handler only raises a flag (installed before main, so that the
// signal's default action, the end of the process, never applies); the event
// loop takes it with takeStatisticsRequest().
void installStatisticsSignal();
bool takeStatisticsRequest();

} // namespace zendrell
