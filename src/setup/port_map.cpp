/*
 * Parses the text of a port map into one entry per port, each with a backend's config or the
 * reason it has none. parsePortMap goes through the lines, gathers the keys of the open section
 * and, at the next header or the end of the text, has readSection pass them to the reader that
 * backendReaders lists for the named backend. An entry's error has to be looked at before its
 * config, which may be a mere default. Faults that belong to no entry go to the result's own error
 * list.
 */
#include "port_map.h"

#include "base/number_text.h"
#include "base/port_addresses.h"

#include <optional>

namespace zendrell {

namespace {

// A backend's name in "backend = NAME" and the reader of its section's other
// keys. A new backend is one more row.
struct BackendReader {
    QLatin1StringView name;
    bool (*read)(PortMapSection& section, PortBackendConfig& config, QString& error);
};

// Both the lookup in readSection and the names listed in its messages come from this table. The
// lambdas capture nothing, which lets them convert to the plain function pointers of `read`.
constexpr BackendReader backendReaders[] = {
    {QLatin1StringView("parport"),
     [](PortMapSection&, PortBackendConfig& config, QString&) {
         config = ParallelPortConfig{};
         return true;
     }},
    {QLatin1StringView("gpio"),
     [](PortMapSection& section, PortBackendConfig& config, QString& error) {
         // On failure `config` is left as it was; for a new entry that is the variant's first
         // type, ParallelPortConfig, so only `error` tells the two cases apart.
         std::optional<GpioPortConfig> gpio = readGpioSection(section, error);
         if (gpio)
             config = std::move(*gpio);
         return gpio.has_value();
     }},
    {QLatin1StringView("modbus"),
     [](PortMapSection& section, PortBackendConfig& config, QString& error) {
         std::optional<ModbusModuleConfig> module = readModbusModuleSection(section, error);
         if (module)
             config = std::move(*module);
         return module.has_value();
     }},
};

QString backendNames()
{
    QStringList names;
    for (const BackendReader& r : backendReaders)
        names << QString(r.name);
    return names.join(QStringLiteral(", "));
}

// The port a section's header names, as the port selection takes a name.
std::optional<std::uint16_t> baseOf(const QString& name)
{
    if (const std::optional<std::uint16_t> lpt = lptAddress(name))
        return lpt;
    if (const std::optional<std::int32_t> n = toInteger(name))
        return static_cast<std::uint16_t>(*n);
    return std::nullopt;
}

// Reads a section's keys through its backend's reader, into `entry`.
void readSection(PortMapSection& section, PortMapEntry& entry)
{
    // Taken before the reader runs, so that "backend" itself is not among the untaken keys below.
    const PortMapSection::Key* backend = section.take(QStringLiteral("backend"));
    if (!backend) {
        entry.error = section.error(section.line(), QStringLiteral("port %1 names no backend (backend = %2)")
                                                        .arg(section.portName(), backendNames()));
        return;
    }
    const BackendReader* reader = nullptr;
    for (const BackendReader& r : backendReaders) {
        if (backend->value == r.name)
            reader = &r;
    }
    if (!reader) {
        entry.error = section.error(backend->line, QStringLiteral("unknown backend '%1' (%2)")
                                                       .arg(backend->value, backendNames()));
        return;
    }
    if (!reader->read(section, entry.config, entry.error))
        return;
    // Readers take the keys they know, so what is left is a misspelt or foreign key. The parport
    // reader takes none: any further key in its section is an error. Only the first one left is
    // named.
    if (const auto left = section.untaken(); !left.empty()) {
        entry.error = section.error(left.front()->line, QStringLiteral("unknown key '%1' for backend %2")
                                                            .arg(left.front()->name, backend->value));
    }
}

} // namespace

const PortMapEntry* PortMap::find(std::uint16_t base) const
{
    // The pointer goes into `ports` and ends its life when that vector grows. An entry with an
    // error is found as well.
    for (const PortMapEntry& e : ports) {
        if (e.base == base)
            return &e;
    }
    return nullptr;
}

PortMapParse parsePortMap(const QString& text, const QString& fileName)
{
    PortMapParse result;
    // Set while a section's keys are being gathered. Its entry is then the last in `ports`, which
    // is what the uses of back() below rely on.
    std::optional<PortMapSection> section;
    bool skipping = false; // inside a header that names no port, or a second one of a port
    const auto finish = [&] {
        if (!section)
            return;
        PortMapEntry& entry = result.map.ports.back();
        readSection(*section, entry);
        section.reset();
    };
    const auto fileError = [&](int line, const QString& what) {
        result.errors << QStringLiteral("%1:%2: %3").arg(fileName).arg(line).arg(what);
    };

    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        QString line = lines[i];
        // The rest is cut at the first '#' or ';' wherever it stands, so a value cannot contain
        // either.
        for (qsizetype c = 0; c < line.size(); ++c) {
            if (line[c] == u'#' || line[c] == u';') {
                line.truncate(c);
                break;
            }
        }
        // Also drops the carriage return of a line that ended in CR LF.
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'[')) {
            // The previous section must be read before a new entry is appended, as finish() writes
            // to the last one.
            finish();
            // Assumed until the header proves good, so that the keys below a bad header are passed
            // over without an error for each.
            skipping = true;
            if (!line.endsWith(u']')) {
                fileError(number, QStringLiteral("a section's header ends with ']'"));
                continue;
            }
            const QString name = line.mid(1, line.size() - 2).trimmed();
            const std::optional<std::uint16_t> base = baseOf(name);
            if (!base) {
                fileError(number, QStringLiteral("'%1' is not a port: give LPT1, LPT2 or an address").arg(name));
                continue;
            }
            if (const PortMapEntry* earlier = result.map.find(*base)) {
                // Which of the two was meant is unknown: neither is used.
                const QString twice = QStringLiteral("%1:%2: port %3 is mapped twice (again on line %4)")
                                          .arg(fileName)
                                          .arg(earlier->line)
                                          .arg(earlier->portName)
                                          .arg(number);
                // The earlier section has already been read by finish(), so this replaces any
                // error of its own. The second header adds no entry, and its keys are skipped.
                for (PortMapEntry& e : result.map.ports) {
                    if (e.base == *base)
                        e.error = twice;
                }
                continue;
            }
            skipping = false;
            section.emplace(fileName, name, number);
            PortMapEntry& entry = result.map.ports.emplace_back();
            entry.base = *base;
            entry.portName = name;
            entry.fileName = fileName;
            entry.line = number;
            continue;
        }
        // Has to come before the test for a missing section, which then fires only for lines ahead
        // of the first header.
        if (skipping)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (!section || equals < 0) {
            if (!section) {
                fileError(number, QStringLiteral("expected a port's section first ([LPT1], [888] ...)"));
                continue;
            }
            // The section is then of no use: its port falls back.
            result.map.ports.back().error = section->error(number, QStringLiteral("expected 'key = value'"));
            // With the section gone, finish() does not read it and the error just set is not
            // overwritten.
            section.reset();
            skipping = true;
            continue;
        }
        // Split at the first '=', so "a = b = c" gives the key "a" and the value "b = c".
        PortMapSection::Key key{line.left(equals).trimmed(), line.mid(equals + 1).trimmed(), number};
        // Copied because `key` is moved from before the message needs its name.
        const QString name = key.name;
        if (!section->add(std::move(key))) {
            result.map.ports.back().error =
                section->error(number, QStringLiteral("%1 is given twice for port %2").arg(name, section->portName()));
            section.reset();
            skipping = true;
        }
    }
    // No header follows the last section, so it is read here.
    finish();
    return result;
}

} // namespace zendrell
