#pragma once

#include <QtGlobal>

namespace zendrell {

// While the window's application object opens the display: a fatal message
// of Qt (no display, the display refuses us, no platform plugin works) ends
// the process with "zendrell: cannot open a display" and exit status 1
// rather than Qt's abort. The other messages of that time are held and
// passed on once the display is open.
class DisplayOpening {
public:
    DisplayOpening();
    ~DisplayOpening();
    DisplayOpening(const DisplayOpening&) = delete;
    DisplayOpening& operator=(const DisplayOpening&) = delete;

    // The display is open: the held messages go out, and Qt's messages are
    // handled as before.
    void opened();

private:
    QtMessageHandler previous_;
    bool restored_ = false;
};

} // namespace zendrell
