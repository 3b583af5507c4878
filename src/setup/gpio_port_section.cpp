/*
 * Turns the keys of one GPIO section into a checked GpioPortConfig, or into an error text and no
 * config. readGpioSection asks for the chip first, then for the numbered input and output keys,
 * and hands each one it finds to readLine, which splits the value into a line and its flags. The
 * first fault ends the reading. Keys that are not asked for stay untaken in the section, where the
 * caller can find them.
 */
#include "gpio_port_section.h"

namespace zendrell {

namespace {

// Fills `line` from one key's value: "17 active-low pull-up" gives offset 17, activeLow and
// PullUp. On false `line` may be partly filled, so the whole config has to be dropped.
bool readLine(const PortMapSection& section, const PortMapSection::Key& key, GpioLineConfig& line, QString& error)
{
    const QStringList words = key.value.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        error = section.error(key.line, QStringLiteral("%1 names no line").arg(key.name));
        return false;
    }
    line.used = true;
    line.key = key.name;
    line.line = key.line;
    bool digits = false;
    const uint offset = words[0].toUInt(&digits, 10);
    // The first character is tested as well, so "+5" stays a name. "17" becomes an offset,
    // "GPIO17" does not; `name` keeps the word either way, for the messages.
    if (digits && words[0].front().isDigit()) {
        line.byOffset = true;
        line.offset = offset;
    }
    line.name = words[0];
    bool biasGiven = false;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString& w = words[i];
        if (w == u"active-low") {
            line.activeLow = true;
            continue;
        }
        GpioLineConfig::Bias bias;
        if (w == u"pull-up")
            bias = GpioLineConfig::Bias::PullUp;
        else if (w == u"pull-down")
            bias = GpioLineConfig::Bias::PullDown;
        else if (w == u"bias-disabled")
            bias = GpioLineConfig::Bias::Disabled;
        else {
            error = section.error(key.line, QStringLiteral("unknown flag '%1' for %2 (active-low, pull-up, pull-down "
                                                           "or bias-disabled)")
                                                .arg(w, key.name));
            return false;
        }
        // A second bias is refused even when it repeats the first; a repeated active-low changes
        // nothing.
        if (biasGiven) {
            error = section.error(key.line, QStringLiteral("%1 has two biases").arg(key.name));
            return false;
        }
        biasGiven = true;
        line.bias = bias;
    }
    return true;
}

} // namespace

std::optional<GpioPortConfig> readGpioSection(PortMapSection& section, QString& error)
{
    GpioPortConfig config;
    const PortMapSection::Key* chip = section.take(QStringLiteral("chip"));
    if (!chip || chip->value.isEmpty()) {
        error = section.error(chip ? chip->line : section.line(),
                              QStringLiteral("no chip for port %1 (chip = LABEL or /dev/gpiochipN)")
                                  .arg(section.portName()));
        return std::nullopt;
    }
    config.chip = chip->value;
    config.chipLine = chip->line;

    // Points into the arrays of `config`, which stay in place during both readAll calls. Inputs
    // and outputs share the list, so the line given to input1 cannot be given to output1 too.
    std::vector<const GpioLineConfig*> mapped;
    const auto readAll = [&](auto& lines, const char* prefix) {
        for (std::size_t n = 0; n < lines.size(); ++n) {
            // Keys count from 1, the arrays from 0: "input1" fills inputs[0].
            const QString name = QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(n + 1);
            const PortMapSection::Key* key = section.take(name);
            if (!key)
                continue;
            GpioLineConfig& line = lines[n];
            if (!readLine(section, *key, line, error))
                return false;
            for (const GpioLineConfig* other : mapped) {
                // Offsets compare as numbers, so "7" and "07" clash.
                const bool same = line.byOffset == other->byOffset
                                  && (line.byOffset ? line.offset == other->offset : line.name == other->name);
                if (same) {
                    error = section.error(line.line, QStringLiteral("line %1 is used twice (%2 on line %3 has it)")
                                                         .arg(line.name, other->key)
                                                         .arg(other->line));
                    return false;
                }
            }
            mapped.push_back(&line);
        }
        return true;
    };
    if (!readAll(config.inputs, "input") || !readAll(config.outputs, "output"))
        return std::nullopt;
    if (mapped.empty()) {
        error = section.error(section.line(), QStringLiteral("port %1 maps no line (input1 .. input5, output1 .. "
                                                             "output8)")
                                                  .arg(section.portName()));
        return std::nullopt;
    }
    return config;
}

} // namespace zendrell
