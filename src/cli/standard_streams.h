#pragma once

namespace zendrell {

// Opens /dev/null on standard input, output and error where they are closed
// (`zendrell-run x.cde <&- >&- 2>&-`), so that no file opened later takes
// their numbers and receives what is written to the streams. Every
// executable calls it first of all, from its .preinit_array.
void openClosedStandardStreams();

} // namespace zendrell
