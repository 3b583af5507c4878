#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace zendrell {

class Controller;

// The controller as the web monitor's page sees it, in parts that change at
// their own pace: the points, the program's rules as they are written, the
// rules' live values (each rule explained), and the event log. Everything is read as the controller holds
// it now, without side effects: no port read (the inputs as last read), no
// counting, no yield. The texts are data for the page, which puts them in as
// text, never as markup.
//
//   points   {"running", "scanRate", "port": {"text", "failing"},
//             "inputs": [{"n", "label", "on"}] (1-5), "outputs" (1-8),
//             "latches": [{"n", "on"}] (9-15),
//             "timers": [{"n", "presetMs", "running", "done"}] (21-24),
//             "counters": [{"n", "count", "preset", "done"}] (31-34),
//             "dateEvents" (61-68), "dailyEvents" (71-78): [{"n", "on"}],
//             "flasher": {"n": 99, "on", "periodMs"}}
//   program  [{"text", "kind": "comment"|"rule"|"short", "target", "family",
//             "steps": [{"join", "operand", "start", "length"}]}]: changes with the code
//   live     [[lastDriven (1, 0 or null), value, result, read, value, result, read, ...]]:
//             per line, what it last drove and per step the operand's value,
//             the running value after it and whether the scan reads it (0 or 1)
//   log      [line, ...]: the lines up to the last one written
class WebView {
public:
    explicit WebView(Controller& controller) : controller_(controller) {}

    QJsonObject points(const QString& portText, bool portFailing) const;
    QJsonArray program() const;
    QJsonArray live() const;
    QJsonArray log() const;

    // One part as compact JSON.
    static QByteArray json(const QJsonObject& object);
    static QByteArray json(const QJsonArray& array);

private:
    Controller& controller_;
};

} // namespace zendrell
