#pragma once

namespace zendrell {

// SIGINT, SIGTERM and SIGHUP in the headless runner: they end it cleanly at
// any moment, with exit status 0.
//
// Until the run starts a signal ends the process at once: nothing has been
// driven that a stop would have to finish, and the runner may be waiting in
// a read that never returns (a FIFO, a terminal, a slow device). From
// stopSignalsStopTheRun() on, a signal only raises a flag, which the event
// loop takes with takeStopSignal() and answers with the stop procedure; the
// run then ends as stopped.
//
// SIGPIPE is ignored: a reader of standard output that goes away (`| head`)
// makes the writes fail, and the run goes on.
void installStopSignals();
void stopSignalsStopTheRun();
// True once for every signal received since the run started.
bool takeStopSignal();
// True while a signal received since the run started has not been taken yet
// (a synchronous sound asks, to end its wait at once).
bool stopSignalPending();

} // namespace zendrell
