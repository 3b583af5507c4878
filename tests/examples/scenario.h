#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace zendrell::test {

// A scenario script: what happens to a running example and what its outputs
// then show, line by line at times counted from the start of the run.
// examples/README.md describes the format for the example's readers:
//
//   # a comment
//   start 2026-06-01 19:59:50        the clock's date and time at the start
//   at 0.5 pins 15=1 13=0            the input pins, as zendrell-port pins
//   at 1.0 clock 22:59:50            the wall clock jumps to a time of day
//   at 1.2 expect data 00000011      the data register, bit 7 first
//   at 1.2 expect out 2 on           one output (1-8), on or off
//   at 1.2 expect log Motor started  an event-log line holds this text
//   at 1.2 expect sounds 1           the sound has been started this often
struct ScenarioStep {
    enum class Kind { Pins, Clock, ExpectData, ExpectOut, ExpectLog, ExpectSounds };

    int line = 0; // in the file, from 1
    std::int64_t atMs = 0;
    Kind kind = Kind::Pins;
    QStringList pins;      // Pins: the PIN=LEVEL words as given
    QTime clock;           // Clock
    std::uint8_t data = 0; // ExpectData
    int output = 0;        // ExpectOut: 1-8
    bool on = false;       // ExpectOut
    QString text;          // ExpectLog
    int count = 0;         // ExpectSounds

    // What an expectation asks for, as the failure message says it.
    QString expected() const;
};

struct Scenario {
    QString file; // its path, for the messages
    std::optional<QDateTime> start;
    std::vector<ScenarioStep> steps; // in time order
    QStringList errors;              // "FILE:LINE: what is wrong"

    // The data byte the example shows before any pin or the clock is
    // changed: the first "expect data" when no "pins" or "clock" line comes
    // before it.
    std::optional<std::uint8_t> initialData() const;
};

Scenario parseScenario(const QString& file, const QString& text);
Scenario readScenario(const QString& path);

// "00000011" for 3: the data register as the scenarios write it.
QString dataBits(std::uint8_t data);

} // namespace zendrell::test
