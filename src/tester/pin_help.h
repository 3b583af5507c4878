#pragma once

#include "base/input_pins.h"

#include <QPoint>
#include <QSize>
#include <QString>

namespace zendrell {

// Which connector pin each data and status bit of the parallel port is on,
// as the I/O Tester page tells it: hover hints on the bit names and the "?"
// panel's note.
struct PinHelp {
    // The hover hint of input bit d0-d4 (the status register's bits 3-7).
    static QString inputPin(int bit)
    {
        static const char* const pins[] = {"Pin 15", "Pin 13", "Pin 12", "Pin 10", "Pin 11 (Inverted)"};
        return bit >= 0 && bit < 5 ? QString::fromLatin1(pins[bit]) : QString();
    }
    // The hover hint of output bit d0-d7: pins 2 to 9.
    static QString outputPin(int bit)
    {
        return bit >= 0 && bit < 8 ? QStringLiteral("Pin %1").arg(bit + 2) : QString();
    }

    // The hover hints of the Controller page's lamps: "Input 1 — pin 15",
    // "Output 3 — D2, pin 4" (real inputs 1-5, real outputs 1-8).
    static QString inputLamp(int n)
    {
        return n >= 1 && n <= 5 ? QStringLiteral("Input %1 \u2014 pin %2").arg(n).arg(InputPins[static_cast<std::size_t>(n - 1)].pin)
                                : QString();
    }
    static QString outputLamp(int n)
    {
        return n >= 1 && n <= 8 ? QStringLiteral("Output %1 \u2014 D%2, pin %3").arg(n).arg(n - 1).arg(n + 1) : QString();
    }

    // The "?" panel puts this note into the Information box, places the box
    // 10 px right of and 100 px below the main window's top-left corner,
    // 235 x 100, and shows it modally.
    static QString note() { return QStringLiteral("Hover mouse over d0 to d7 for PC parallel port pin numbers"); }
    static QPoint offset() { return {10, 100}; }
    static QSize size() { return {235, 100}; }
};

} // namespace zendrell
