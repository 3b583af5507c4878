// Preloaded into zendrell-run by a test: raises SIGTERM while the libraries
// set themselves up, before main, as a `systemctl stop` right after a start
// can.
#include <csignal>

[[gnu::constructor]] static void raiseWhileLibrariesLoad()
{
    ::raise(SIGTERM);
}
