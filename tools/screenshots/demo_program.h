#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace zendrell::screenshots {

// The set-up the guide's pictures show: a small conveyor with a start/stop
// latch, a guard, a part counter, a flashing beacon, an up-to-speed timer, a
// work light on a daily event and a holiday sign on a date event. The guide
// walks through the same program.
struct DemoProgram {
    QStringList code{
        QStringLiteral("; Conveyor: Start runs it, Stop or an open guard stops it"),
        QStringLiteral("input 1 or input 9 and not input 2 and input 3 out 9"),
        QStringLiteral("input 9 out 1"),
        QStringLiteral("not input 3 out 2"),
        QStringLiteral("; Beacon flashes while the conveyor runs"),
        QStringLiteral("input 9 and input 99 out 5"),
        QStringLiteral("; Up to speed 3 seconds after the start"),
        QStringLiteral("input 9 out 21"),
        QStringLiteral("input 21 out 6"),
        QStringLiteral("; Five parts make a batch; Stop starts a new one"),
        QStringLiteral("input 4 and input 9 out 31"),
        QStringLiteral("input 31 out 3"),
        QStringLiteral("input 31 out 51"),
        QStringLiteral("input 2 out 41"),
        QStringLiteral("input 9 out 52"),
        QStringLiteral("; Work light by the clock or by hand; holiday sign"),
        QStringLiteral("input 71 or input 5 out 8"),
        QStringLiteral("input 61 out 7"),
    };
    // Index 0 unused, as in the set-up model.
    std::array<QString, 6> inputLabels{QString(), QStringLiteral("Start button"), QStringLiteral("Stop button"),
                                       QStringLiteral("Guard closed"), QStringLiteral("Part sensor"),
                                       QStringLiteral("Light switch")};
    std::array<QString, 9> outputLabels{QString(), QStringLiteral("Conveyor motor"), QStringLiteral("Guard open"),
                                        QStringLiteral("Batch full"), QString(), QStringLiteral("Beacon"),
                                        QStringLiteral("Up to speed"), QStringLiteral("Holiday sign"),
                                        QStringLiteral("Work light")};
    std::array<QString, 6> messages{QString(), QStringLiteral("Batch of 5 complete"), QStringLiteral("Conveyor started")};
    QString timer21 = QStringLiteral("3000");
    QString counter31 = QStringLiteral("5");
    QString flasher = QStringLiteral("500");
    // Date event 61: the holiday shutdown.
    QString holidayOn = QStringLiteral("24/12/2026    12:00");
    QString holidayOff = QStringLiteral("04/01/2027    07:00");
    // Date event 62, latched: on from the first of April until the run stops.
    QString summerOn = QStringLiteral("01/04/2026    06:00");
    // Daily events 71 (the work light) and 72 (the lunch break).
    QString workLightStart = QStringLiteral("07:00");
    QString workLightMinutes = QStringLiteral("600");
    QString lunchStart = QStringLiteral("12:30");
    QString lunchMinutes = QStringLiteral("30");
};

} // namespace zendrell::screenshots
