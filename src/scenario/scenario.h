#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zendrell {

// What a scenario expects of a running program at a moment.
struct Expectation {
    enum class Kind {
        Data,   // the data register, all eight outputs
        Out,    // one output 1-8 (a data line)
        Input,  // a point as a rule reads it: "input 9", "input 21", "input 61"
        Count,  // a counter's count (counter 31-34)
        Log,    // an event-log line with this text
        Sounds, // the sound output has played this often
    };

    Kind kind = Kind::Data;
    std::uint8_t data = 0; // Data
    int number = 0;        // Out: 1-8; Input: the point; Count: 31-34
    bool on = false;       // Out, Input
    std::int64_t count = 0; // Count, Sounds
    QString text;          // Log

    // What it asks for, as the scenario says it: "data 00000011",
    // "out 2 on", "input 9 off", "count 31 5", "log Motor started", "sounds 1".
    QString describe() const;
};

// One line of a scenario, at a time counted from the start of the run.
struct ScenarioStep {
    enum class Kind { Pins, Clock, Expect };

    int line = 0; // in the file, from 1
    std::int64_t atMs = 0;
    Kind kind = Kind::Pins;
    std::vector<std::pair<int, bool>> pins; // Pins: connector pin, high
    QTime clockTime;                        // Clock: the time of day it jumps to
    std::optional<QDate> clockDate;         // Clock: and the date, when given
    Expectation expect;                     // Expect
    // Expect: how long it may take to come true from atMs ("within"); it is
    // checked once, at atMs, without it.
    std::optional<std::int64_t> withinMs;
};

// A scenario script: what happens to a running program and what it then
// shows, line by line (the guide describes the language).
struct Scenario {
    QString file; // its path, for the messages
    std::optional<QDateTime> start;
    std::vector<ScenarioStep> steps; // in time order
    QStringList errors;              // "FILE:LINE: what is wrong"

    // The start of the clock: the "start" line's, or 2026-06-01 12:00:00.
    QDateTime startTime() const;
    // The number of expectations.
    int expectationCount() const;
    // The data byte the program shows before any pin or the clock is
    // changed: the first "expect data" (checked at once) when no "pins" or
    // "clock" line comes before it.
    std::optional<std::uint8_t> initialData() const;
};

Scenario parseScenario(const QString& file, const QString& text);
// Reads a scenario file (UTF-8); a file that cannot be read is an error.
Scenario readScenario(const QString& path);

// "00000011" for 3: the data register as the scenarios write it, bit 7 first.
QString dataBits(std::uint8_t data);
// Milliseconds as the scenarios write seconds: "0.7", "1.0", "10.125".
QString secondsText(std::int64_t ms);

} // namespace zendrell
