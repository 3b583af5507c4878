/*
 * Builds the text of the rule program the benchmarks scan by filling ten line templates with
 * numbers worked out from the line index alone, so every call gives the same text.
 */
#pragma once

#include <QString>

namespace zendrell::bench {

// A 100-line program of mixed rules: real and virtual inputs, and/or/not,
// timers, counters and the flasher, driving real and latching outputs.
inline QString mixedProgram()
{
    const QString shapes[] = {
        QStringLiteral("input %1 and not input %2 or input %3 out %4"),
        QStringLiteral("input %5 or input %6 out %7"),
        QStringLiteral("not input %1 and input %6 out %8"),
        QStringLiteral("input 21 or input %2 out 21"),
        QStringLiteral("input %3 and input 99 out 31"),
        QStringLiteral("input 31 or input %5 out 41"),
        QStringLiteral("input %6 and not input %7 or not input %1 out %4"),
        QStringLiteral("input 61 or input 71 or input %2 out %8"),
        QStringLiteral("; a comment between the rules"),
        QStringLiteral("input %5 and input %6 and input %1 out %7"),
    };
    QString code;
    for (int i = 0; i < 100; ++i) {
        const int a = 1 + i % 5, b = 1 + (i + 1) % 5, c = 1 + (i + 2) % 5;
        // Outputs stay within 1 to 8 and latch numbers within 9 to 15. The ten templates recur
        // every 10 lines, so a template's a, b and c never change, while its latch numbers move on
        // by 3 (modulo 7).
        const int out = 1 + i % 8, latch = 9 + i % 7, latch2 = 9 + (i + 3) % 7, out2 = 1 + (i + 5) % 8;
        QString line = shapes[i % 10];
        // The inserted numbers hold no percent sign, so later replacements cannot touch them; i =
        // 1 gives "input 10 or input 13 out 11".
        line.replace(QStringLiteral("%1"), QString::number(a))
            .replace(QStringLiteral("%2"), QString::number(b))
            .replace(QStringLiteral("%3"), QString::number(c))
            .replace(QStringLiteral("%4"), QString::number(out))
            .replace(QStringLiteral("%5"), QString::number(latch))
            .replace(QStringLiteral("%6"), QString::number(latch2))
            .replace(QStringLiteral("%7"), QString::number(9 + (i + 1) % 7))
            .replace(QStringLiteral("%8"), QString::number(out2));
        code += line + QLatin1Char('\n');
    }
    return code;
}

} // namespace zendrell::bench
