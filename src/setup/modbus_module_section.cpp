/*
 * Reads the keys of a Modbus section into a ModbusModuleConfig and turns such a config back into
 * text. readModbusModuleSection takes the host, then the plain numbers through readNumber, then
 * the places of the inputs and outputs through readPlace. Both helpers rely on wholeNumber for
 * digits and range, so the values fit when they are narrowed into the config. Only the host must
 * be given; other missing keys leave their defaults standing. The first fault ends the reading
 * with no config.
 */
#include "modbus_module_section.h"

#include <QStringList>

namespace zendrell {

namespace {

constexpr int InputCount = 5;
constexpr int OutputCount = 8;
constexpr int RegisterBits = 16;

// Accepts plain decimal digits within `least` to `most`, both included; "-1", "+5" and an empty
// text give nullopt. The bounds are compared as unsigned, so neither may be negative.
std::optional<int> wholeNumber(const QString& text, int least, int most)
{
    bool ok = false;
    const uint n = text.toUInt(&ok, 10);
    if (!ok || text.isEmpty() || !text.front().isDigit() || n < static_cast<uint>(least) || n > static_cast<uint>(most))
        return std::nullopt;
    return static_cast<int>(n);
}

// Reads a number key where given; false with the error when it is no number in range.
bool readNumber(PortMapSection& section, const char* name, int least, int most, int& value, QString& error)
{
    const PortMapSection::Key* key = section.take(QLatin1String(name));
    // An absent key is no error: `value` keeps what the caller put in it, which is the config's
    // default.
    if (!key)
        return true;
    const std::optional<int> n = wholeNumber(key->value, least, most);
    if (!n) {
        error = section.error(key->line, QStringLiteral("%1 must be a whole number from %2 to %3, not '%4'")
                                             .arg(QLatin1String(name))
                                             .arg(least)
                                             .arg(most)
                                             .arg(key->value));
        return false;
    }
    value = *n;
    return true;
}

// "TABLE ADDR" or "TABLE ADDR BIT": the table's index in `tables`, the
// address, the bit. `count` bits must fit from the address or the bit.
struct Place {
    int table = 0;
    int address = 0;
    int bit = 0;
};

// `registerTable` is the index in `tables` of the one table whose places need a bit. With it three
// words are required, with the others exactly two, so "coils 8" reads and "coils 8 1" does not.
// Every fault gives the same nullopt; the caller words the error.
std::optional<Place> readPlace(const QString& value, const QStringList& tables, int registerTable, int count)
{
    const QStringList words = value.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    Place place;
    place.table = static_cast<int>(tables.indexOf(words[0]));
    if (place.table < 0)
        return std::nullopt;
    const bool inRegister = place.table == registerTable;
    if (words.size() != (inRegister ? 3 : 2))
        return std::nullopt;
    // The last of the `count` bits must still have an address: five inputs may start at 65531 at
    // most (65531 to 65535), eight outputs at 65528. A register place needs just one address, so
    // there 65535 is allowed.
    const std::optional<int> address = wholeNumber(words[1], 0, inRegister ? 65535 : 65536 - count);
    // The bits may not run over into the next register: 16 - 5 lets the inputs start at bit 11 at
    // most, 16 - 8 the outputs at bit 8. Elsewhere the bit is 0.
    const std::optional<int> bit = inRegister ? wholeNumber(words[2], 0, RegisterBits - count) : std::optional<int>(0);
    if (!address || !bit)
        return std::nullopt;
    place.address = *address;
    place.bit = *bit;
    return place;
}

} // namespace

std::optional<ModbusModuleConfig> readModbusModuleSection(PortMapSection& section, QString& error)
{
    ModbusModuleConfig config;
    const PortMapSection::Key* host = section.take(QStringLiteral("host"));
    // A missing key is reported at the section's line, an empty host or one with a space at the
    // key's own.
    if (!host || host->value.isEmpty() || host->value.contains(u' ')) {
        error = section.error(host ? host->line : section.line(),
                              QStringLiteral("no host for port %1 (host = NAME or ADDRESS of the module)")
                                  .arg(section.portName()));
        return std::nullopt;
    }
    config.host = host->value;
    // An IPv6 address may be written as in a URL.
    if (config.host.startsWith(u'[') && config.host.endsWith(u']'))
        config.host = config.host.mid(1, config.host.size() - 2);

    // readNumber writes an int, while these two fields are narrower; they go through locals and
    // are cast back once their ranges have been checked.
    int port = config.port;
    int unit = config.unit;
    // The chain stops at the first false, so `error` keeps the first fault in this order of keys,
    // whatever their order in the map.
    if (!readNumber(section, "port", 1, 65535, port, error) || !readNumber(section, "unit", 0, 255, unit, error)
        || !readNumber(section, "poll-ms", 1, 10'000, config.pollMs, error)
        || !readNumber(section, "timeout-ms", 10, 60'000, config.timeoutMs, error))
        return std::nullopt;
    config.port = static_cast<std::uint16_t>(port);
    config.unit = static_cast<std::uint8_t>(unit);

    if (const PortMapSection::Key* key = section.take(QStringLiteral("inputs"))) {
        const std::optional<Place> place =
            readPlace(key->value, {QStringLiteral("discrete"), QStringLiteral("coils"), QStringLiteral("input-register")},
                      2, InputCount);
        if (!place) {
            error = section.error(key->line, QStringLiteral("inputs must be 'discrete ADDRESS', 'coils ADDRESS' or "
                                                            "'input-register ADDRESS BIT' (BIT 0 to 11), not '%1'")
                                                 .arg(key->value));
            return std::nullopt;
        }
        // The index in the list above is cast straight to the enum, so the list must keep the
        // enumerators' order: "discrete" 0, "coils" 1, "input-register" 2.
        config.inputs = static_cast<ModbusModuleConfig::Inputs>(place->table);
        config.inputAddress = static_cast<std::uint16_t>(place->address);
        config.inputBit = place->bit;
    }
    if (const PortMapSection::Key* key = section.take(QStringLiteral("outputs"))) {
        const std::optional<Place> place =
            readPlace(key->value, {QStringLiteral("coils"), QStringLiteral("holding-register")}, 1, OutputCount);
        if (!place) {
            error = section.error(key->line, QStringLiteral("outputs must be 'coils ADDRESS' or 'holding-register "
                                                            "ADDRESS BIT' (BIT 0 to 8), not '%1'")
                                                 .arg(key->value));
            return std::nullopt;
        }
        // The same tie between list and enum holds here: "coils" 0, "holding-register" 1.
        config.outputs = static_cast<ModbusModuleConfig::Outputs>(place->table);
        config.outputAddress = static_cast<std::uint16_t>(place->address);
        config.outputBit = place->bit;
    }
    return config;
}

QString modbusModuleName(const ModbusModuleConfig& config)
{
    // The reader strips the brackets of an IPv6 host. They are put back here, since without them
    // the colon before the port would run into the address: "::1" gives "[::1]:502".
    const QString host = config.host.contains(u':') ? QStringLiteral("[%1]").arg(config.host) : config.host;
    return QStringLiteral("%1:%2 unit %3").arg(host).arg(config.port).arg(config.unit);
}

QString modbusModuleInputsText(const ModbusModuleConfig& config)
{
    // The bit is written for a register only, matching the two or three words readPlace asks for.
    switch (config.inputs) {
    case ModbusModuleConfig::Inputs::DiscreteInputs:
        return QStringLiteral("discrete %1").arg(config.inputAddress);
    case ModbusModuleConfig::Inputs::Coils:
        return QStringLiteral("coils %1").arg(config.inputAddress);
    case ModbusModuleConfig::Inputs::InputRegister:
        return QStringLiteral("input-register %1 %2").arg(config.inputAddress).arg(config.inputBit);
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

QString modbusModuleOutputsText(const ModbusModuleConfig& config)
{
    switch (config.outputs) {
    case ModbusModuleConfig::Outputs::Coils:
        return QStringLiteral("coils %1").arg(config.outputAddress);
    case ModbusModuleConfig::Outputs::HoldingRegister:
        return QStringLiteral("holding-register %1 %2").arg(config.outputAddress).arg(config.outputBit);
    }
    return {};
}

} // namespace zendrell
