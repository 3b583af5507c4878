/*
 * Turns the controller's present state into JSON values for the web monitor. The four member
 * functions are independent of each other and can be called in any order: each reads through the
 * shared controller reference and builds its result afresh, keeping nothing between calls. Point
 * values go mostly through a short-lived ModbusMap, while rule texts and live values come from the
 * rule explanation functions. The json overloads then turn a finished object or array into bytes.
 */
#include "web_view.h"

#include "engine/controller.h"
#include "engine/rule_explanation.h"
#include "fieldbus/modbus_map.h"

#include <QJsonDocument>
#include <array>

namespace zendrell {

namespace {

// Reads one value of a Modbus table: the map reads the controller's points
// without side effects but for the discrete inputs 1-5, which are not read here.
int mapValue(ModbusMap& map, ModbusTable table, int address)
{
    // Zero-initialised, so a read that stores nothing yields 0. Returned as int, a full register
    // stays positive: 65535 does not become -1.
    std::array<std::uint16_t, 1> value{};
    map.read(table, address, value);
    return value[0];
}

QString joinName(StepJoin join)
{
    // No default case, so a compiler can warn when a new StepJoin is not handled here. First gives
    // an empty text, as nothing precedes the first step.
    switch (join) {
    case StepJoin::First: return {};
    case StepJoin::FirstNot: return QStringLiteral("not");
    case StepJoin::And: return QStringLiteral("and");
    case StepJoin::AndNot: return QStringLiteral("and not");
    case StepJoin::Or: return QStringLiteral("or");
    case StepJoin::OrNot: return QStringLiteral("or not");
    }
    return {};
}

QString kindName(LineKind kind)
{
    switch (kind) {
    case LineKind::Comment: return QStringLiteral("comment");
    case LineKind::Rule: return QStringLiteral("rule");
    // Leaves the switch for the return below, which also serves any value not listed.
    case LineKind::Short: break;
    }
    return QStringLiteral("short");
}

} // namespace

QJsonObject WebView::points(const QString& portText, bool portFailing) const
{
    // The map takes a non-const controller. This const method can pass it because constness does
    // not extend through the reference member.
    ModbusMap map(controller_, false);
    const auto& setup = controller_.setup();
    const std::uint8_t inputs = controller_.state().inputBits;
    // Table addresses count from 0 and points from 1, so point 21 is read at address 20.
    auto bit = [&](ModbusTable table, int point) { return mapValue(map, table, point - 1) != 0; };
    auto flags = [&](int first, int last, ModbusTable table) {
        QJsonArray out;
        for (int n = first; n <= last; ++n)
            out.append(QJsonObject{{"n", n}, {"on", bit(table, n)}});
        return out;
    };

    QJsonArray inputList;
    // These come from the stored input bits, not the map, whose discrete inputs 1-5 have side
    // effects. Input 1 is bit 0; labels are indexed by the point number itself, so slot 0 is not
    // used.
    for (int n = 1; n <= 5; ++n)
        inputList.append(QJsonObject{{"n", n},
                                     {"label", setup.inputLabels[static_cast<std::size_t>(n)].text()},
                                     {"on", ((inputs >> (n - 1)) & 1u) != 0}});
    QJsonArray outputList;
    // Read once for all eight outputs, bit n-1 being output n: a value of 5 means outputs 1 and 3
    // are on.
    const int outputByte = mapValue(map, ModbusTable::InputRegisters, 0);
    for (int n = 1; n <= 8; ++n)
        outputList.append(QJsonObject{{"n", n},
                                      {"label", setup.outputLabels[static_cast<std::size_t>(n)].text()},
                                      {"on", ((outputByte >> (n - 1)) & 1) != 0}});
    QJsonArray timers;
    for (int k = 1; k <= 4; ++k) {
        const int n = 20 + k;
        // One number addresses two tables: for timer 21 the coil tells running and the discrete
        // input tells done. Its preset is holding register 0.
        timers.append(QJsonObject{{"n", n},
                                  {"presetMs", mapValue(map, ModbusTable::HoldingRegisters, k - 1)},
                                  {"running", bit(ModbusTable::Coils, n)},
                                  {"done", bit(ModbusTable::DiscreteInputs, n)}});
    }
    QJsonArray counters;
    for (int k = 1; k <= 4; ++k) {
        const int n = 30 + k;
        // Counter registers follow other offsets than the point number: for counter 32 (k = 2) the
        // count is input register 3 and the preset holding register 5, just after the four timer
        // presets.
        counters.append(QJsonObject{{"n", n},
                                    {"count", mapValue(map, ModbusTable::InputRegisters, 1 + k)},
                                    {"preset", mapValue(map, ModbusTable::HoldingRegisters, 3 + k)},
                                    {"done", bit(ModbusTable::DiscreteInputs, n)}});
    }
    return QJsonObject{
        {"running", !controller_.state().stopRequested},
        {"scanRate", controller_.scanMeter().text()},
        {"port", QJsonObject{{"text", portText}, {"failing", portFailing}}},
        {"inputs", inputList},
        {"outputs", outputList},
        {"latches", flags(9, 15, ModbusTable::Coils)},
        {"timers", timers},
        {"counters", counters},
        {"dateEvents", flags(61, 68, ModbusTable::DiscreteInputs)},
        {"dailyEvents", flags(71, 78, ModbusTable::DiscreteInputs)},
        {"flasher", QJsonObject{{"n", 99},
                                {"on", bit(ModbusTable::DiscreteInputs, 99)},
                                {"periodMs", mapValue(map, ModbusTable::HoldingRegisters, 8)}}},
    };
}

QJsonArray WebView::program() const
{
    const QStringList lines = codeLines(controller_.setup().code.text());
    QJsonArray out;
    for (const QString& text : lines) {
        const RuleExplanation rule = explainRule(text, controller_);
        QJsonArray steps;
        for (const ExplainedStep& step : rule.steps) {
            // The casts pick an integer type QJsonValue has a constructor for; a plain long would
            // be ambiguous between its overloads.
            steps.append(QJsonObject{{"join", joinName(step.join)},
                                     {"operand", operandName(step, rule)},
                                     {"start", static_cast<qint64>(step.operandSpan.start)},
                                     {"length", static_cast<qint64>(step.operandSpan.length)}});
        }
        QJsonObject line{{"text", text}, {"kind", kindName(rule.kind)}, {"steps", steps}};
        // Lines without a target lack both keys altogether, so a reader must test for their
        // presence.
        if (rule.hasTarget) {
            line.insert("target", targetName(rule));
            line.insert("family", driveFamilyName(rule.targetFamily));
        }
        out.append(line);
    }
    return out;
}

QJsonArray WebView::live() const
{
    QJsonArray out;
    for (const RuleExplanation& rule : explainProgram(controller_)) {
        // Null keeps "no value driven yet" apart from 0, driven off. Three numbers per step
        // follow, so step i, counted from 0, starts at index 1 + 3 * i: the second step's value,
        // result and read are at 4, 5 and 6.
        QJsonArray values{rule.lastDriven ? QJsonValue(*rule.lastDriven ? 1 : 0) : QJsonValue()};
        for (const ExplainedStep& step : rule.steps) {
            values.append(step.value ? 1 : 0);
            values.append(step.result ? 1 : 0);
            values.append(step.read ? 1 : 0);
        }
        out.append(values);
    }
    return out;
}

QJsonArray WebView::log() const
{
    const EventLog& log = controller_.log();
    int last = -1;
    for (int i = 0; i < EventLog::LineCount; ++i) {
        if (!log.line(i).isEmpty())
            last = i;
    }
    QJsonArray out;
    for (int i = 0; i <= last; ++i)
        out.append(log.line(i));
    return out;
}

QByteArray WebView::json(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }
QByteArray WebView::json(const QJsonArray& array) { return QJsonDocument(array).toJson(QJsonDocument::Compact); }

} // namespace zendrell
