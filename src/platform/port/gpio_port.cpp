/*
 * Maps the registers of a parallel port onto the lines of a GPIO chip. Taking the chip resolves
 * each configured line, checks it and requests inputs and outputs separately, leaving two
 * descriptors and tables from port bits to request bits. Reads and writes translate through these
 * tables and remember the last bytes, which stand in while the chip is away. When an error shows
 * that the chip is gone the lines are released, and each later check() tries the whole taking
 * again with the same configuration.
 */
#include "gpio_port.h"

#include "base/errno_text.h"
#include "base/input_pins.h"

#include <cerrno>

namespace zendrell {

namespace {

// Errors after which a request reaches nothing: the chip went away.
bool chipGone(int err) { return err == ENODEV || err == ENXIO || err == EBADF; }

QString accessFix(const QString& path)
{
    return QStringLiteral("add your user to the group that owns %1 (gpio on a Raspberry Pi; on a PC a udev rule "
                          "gives the chips a group, see zendrell-run(1)) and log in again")
        .arg(path);
}

// A line of the map as the chip knows it.
struct Resolved {
    // Points into the caller's configuration, so it is good only while the chip is being taken.
    const GpioLineConfig* config = nullptr;
    unsigned offset = 0;
    QString shown;
};

} // namespace

// Until an input has been read, the status register answers as if all inputs were off.
GpioPort::GpioPort(GpioSystem& system, QString mapFile, GpioPortConfig config, Held held)
    : system_(system), mapFile_(std::move(mapFile)), config_(std::move(config)), held_(std::move(held)),
      lastStatus_(statusFromInputBits(0))
{
}

GpioPort::~GpioPort() { letGo(); }

MappedPortOpening GpioPort::open(GpioSystem& system, const QString& mapFile, const GpioPortConfig& config)
{
    MappedPortOpening opening;
    Trouble trouble;
    std::optional<Held> held = take(system, mapFile, config, trouble);
    if (!held) {
        opening.reason = trouble.reason;
        opening.fix = trouble.fix;
        return opening;
    }
    opening.port.reset(new GpioPort(system, mapFile, config, std::move(*held)));
    return opening;
}

// All or nothing: it returns both requests ready for use, or closes what it had opened and
// explains why in `trouble`. Both open() and check() go through here, so a chip that comes back
// passes the same checks as at the start.
std::optional<GpioPort::Held> GpioPort::take(GpioSystem& system, const QString& mapFile,
                                             const GpioPortConfig& config, Trouble& trouble)
{
    const auto mapError = [&](int line, const QString& text) {
        trouble.reason = QStringLiteral("%1:%2: %3").arg(mapFile).arg(line).arg(text);
    };

    // The chip: at its path, or the first with its label.
    Held held;
    int chip = -1;
    GpioChipInfo info;
    if (config.chipIsPath()) {
        if (const int err = system.openChip(config.chip, chip)) {
            trouble.reason = QStringLiteral("%1: %2").arg(config.chip, errnoText(err));
            if (err == EACCES || err == EPERM)
                trouble.fix = accessFix(config.chip);
            else if (err == ENOENT) {
                // Replaces the plain system error with one that points to the line in the map
                // file. The missing mark lets check() tell a chip that is still away from one that
                // is there but cannot be had.
                mapError(config.chipLine, QStringLiteral("no GPIO chip %1").arg(config.chip));
                trouble.chipMissing = true;
            }
            return std::nullopt;
        }
        if (const int err = system.chipInfo(chip, info)) {
            system.close(chip);
            trouble.reason = QStringLiteral("%1: %2").arg(config.chip, errnoText(err));
            return std::nullopt;
        }
        held.path = config.chip;
    } else {
        QStringList seen;
        QString refused;
        for (const QString& path : system.chipPaths()) {
            int fd = -1;
            // A chip that cannot be opened does not end the search, as another may carry the
            // label. The first one refused for lack of rights is remembered in case none does.
            if (const int err = system.openChip(path, fd)) {
                if (refused.isEmpty() && (err == EACCES || err == EPERM))
                    refused = path;
                continue;
            }
            GpioChipInfo i;
            // The matching chip stays open for the requests below; the others are closed and
            // listed for the error message.
            if (system.chipInfo(fd, i) == 0 && i.label == config.chip) {
                chip = fd;
                info = i;
                held.path = path;
                break;
            }
            seen << QStringLiteral("%1 %2").arg(path, i.label);
            system.close(fd);
        }
        if (chip < 0) {
            if (!refused.isEmpty()) {
                // The chip may be among those we may not open.
                trouble.reason = QStringLiteral("%1: %2").arg(refused, errnoText(EACCES));
                trouble.fix = accessFix(refused);
            } else {
                trouble.chipMissing = true;
                mapError(config.chipLine, QStringLiteral("no GPIO chip labelled %1 (%2)")
                                              .arg(config.chip, seen.isEmpty() ? QStringLiteral("no GPIO chips here")
                                                                               : QStringLiteral("chips here: ")
                                                                                     + seen.join(QStringLiteral(", "))));
            }
            return std::nullopt;
        }
    }
    held.label = info.label;

    // The lines, each by offset or by name, each once, none held by another.
    std::vector<GpioLineInfo> lines(info.lines);
    // Read once for the whole chip, so that names can be searched and each line's use checked
    // without asking again.
    for (unsigned o = 0; o < info.lines; ++o) {
        if (const int err = system.lineInfo(chip, o, lines[o])) {
            system.close(chip);
            trouble.reason = QStringLiteral("%1: %2").arg(held.path, errnoText(err));
            return std::nullopt;
        }
    }
    std::vector<Resolved> resolved;
    // Finds one configured line and refuses it if it is out of range, already taken by this map or
    // in use elsewhere. The range check must come first, because the offset then indexes `lines`.
    const auto resolve = [&](const GpioLineConfig& l, Resolved& r) {
        r.config = &l;
        if (l.byOffset) {
            if (l.offset >= info.lines) {
                mapError(l.line, QStringLiteral("chip %1 has no line %2 (its lines are 0 to %3)")
                                     .arg(info.label)
                                     .arg(l.offset)
                                     .arg(static_cast<int>(info.lines) - 1));
                return false;
            }
            r.offset = l.offset;
        } else {
            unsigned o = 0;
            // The first line with the name wins; reaching the count means that none has it.
            while (o < info.lines && lines[o].name != l.name)
                ++o;
            if (o == info.lines) {
                mapError(l.line, QStringLiteral("no line named %1 on chip %2").arg(l.name, info.label));
                return false;
            }
            r.offset = o;
        }
        const GpioLineInfo& li = lines[r.offset];
        r.shown = li.name.isEmpty() ? QString::number(r.offset) : li.name;
        // Compares offsets, so a line given once by name and once by number is still found to be
        // the same.
        for (const Resolved& other : resolved) {
            if (other.offset == r.offset) {
                mapError(l.line, QStringLiteral("line %1 is used twice (%2 on line %3 has it)")
                                     .arg(r.shown, other.config->key)
                                     .arg(other.config->line));
                return false;
            }
        }
        if (li.used) {
            mapError(l.line, QStringLiteral("line %1 of chip %2 is busy: %3 holds it")
                                 .arg(r.shown, info.label,
                                      li.consumer.isEmpty() ? QStringLiteral("the kernel") : li.consumer));
            trouble.fix = QStringLiteral("stop the program that holds it (gpioinfo %1 shows its lines)").arg(held.path);
            return false;
        }
        return true;
    };
    // Each direction's lines in one request.
    std::vector<GpioLineRequest> inputRequest;
    std::vector<GpioLineRequest> outputRequest;
    // Numbers the used lines in order and records where each port bit went. With the first and
    // third pins used and the second not, `bit` is 0, -1, 1 and the mask is 0b11. The numbers must
    // follow the order of `request`, because values are exchanged by position in it.
    const auto collect = [&](auto& configs, auto& lines, std::vector<GpioLineRequest>& request, bool output) {
        lines.bit.fill(-1);
        for (std::size_t n = 0; n < configs.size(); ++n) {
            lines.shown[n] = QStringLiteral("-");
            if (!configs[n].used)
                continue;
            Resolved r;
            if (!resolve(configs[n], r))
                return false;
            resolved.push_back(r);
            lines.bit[n] = static_cast<int>(request.size());
            lines.shown[n] = r.shown;
            lines.mask |= std::uint64_t{1} << request.size();
            request.push_back({r.offset, output, false, configs[n].activeLow, configs[n].bias});
        }
        return true;
    };
    // Inputs and outputs are checked against the same list, so one line cannot serve in both
    // directions.
    if (!collect(config.inputs, held.inputs, inputRequest, false)
        || !collect(config.outputs, held.outputs, outputRequest, true)) {
        system.close(chip);
        return std::nullopt;
    }

    // Closes whichever requests were already made as well as the chip, so a failure at the outputs
    // does not keep the inputs held.
    const auto requestFailed = [&](int err) {
        trouble.reason = QStringLiteral("%1: %2").arg(held.path, errnoText(err));
        if (err == EBUSY)
            trouble.fix = QStringLiteral("another program holds a line of the port (gpioinfo %1 shows which)")
                              .arg(held.path);
        if (held.inputs.fd >= 0)
            system.close(held.inputs.fd);
        if (held.outputs.fd >= 0)
            system.close(held.outputs.fd);
        system.close(chip);
    };
    const QString consumer = QString::fromLatin1(Consumer);
    if (!inputRequest.empty()) {
        if (const int err = system.requestLines(chip, inputRequest, 0, consumer, held.inputs.fd)) {
            requestFailed(err);
            return std::nullopt;
        }
    }
    if (!outputRequest.empty()) {
        // As they are first, to read their values; then outputs at those values.
        std::vector<GpioLineRequest> asIs = outputRequest;
        // Asking for outputs straight away would drive them to some value at once. Taken as they
        // are and then switched with the values just read, they keep their levels, so attached
        // equipment sees no change when the port opens.
        for (GpioLineRequest& r : asIs)
            r.output = false, r.asIs = true;
        std::uint64_t values = 0;
        int err = system.requestLines(chip, asIs, 0, consumer, held.outputs.fd);
        if (err == 0)
            err = system.getValues(held.outputs.fd, held.outputs.mask, values);
        if (err == 0)
            err = system.reconfigure(held.outputs.fd, outputRequest, values);
        if (err) {
            requestFailed(err);
            return std::nullopt;
        }
    }
    system.close(chip); // the requests keep the chip
    return held;
}

void GpioPort::letGo()
{
    // The path, label and masks are left as they were, so messages and description() can still
    // name the chip after it has gone.
    system_.close(held_.inputs.fd);
    system_.close(held_.outputs.fd);
    held_.inputs.fd = -1;
    held_.outputs.fd = -1;
    holding_ = false;
}

std::uint8_t GpioPort::in(int reg)
{
    // Data and control answer with the byte last written; only the status register reads lines.
    if (reg == DataRegister)
        return lastData_;
    if (reg == ControlRegister)
        return lastControl_;
    if (!holding_ || held_.inputs.fd < 0)
        return lastStatus_;
    std::uint64_t values = 0;
    if (const int err = system_.getValues(held_.inputs.fd, held_.inputs.mask, values)) {
        trouble(err);
        return lastStatus_;
    }
    // Moves each value from its place in the request back to its port bit. With `bit` 0, -1, 1 and
    // values 0b10, the third pin is on and `bits` becomes 0b100; unused pins stay 0.
    std::uint8_t bits = 0;
    for (std::size_t n = 0; n < held_.inputs.bit.size(); ++n) {
        const int b = held_.inputs.bit[n];
        if (b >= 0 && (values >> b) & 1u)
            bits |= static_cast<std::uint8_t>(1u << n);
    }
    if (failing())
        setFailure({});
    lastStatus_ = statusFromInputBits(bits);
    return lastStatus_;
}

void GpioPort::out(int reg, std::uint8_t value)
{
    if (reg == StatusRegister)
        return;
    if (reg == ControlRegister) {
        lastControl_ = value; // no lines behind it
        return;
    }
    // Remembered even when nothing can be driven, so the register reads back what was written.
    lastData_ = value;
    if (!holding_ || held_.outputs.fd < 0)
        return;
    // The reverse of the mapping in in(): with `bit` 0, -1, 1, a data byte of 0b101 gives 0b11.
    // The mask names every mapped output, so those left at 0 here are switched off by the same
    // call.
    std::uint64_t values = 0;
    for (std::size_t n = 0; n < held_.outputs.bit.size(); ++n) {
        const int b = held_.outputs.bit[n];
        if (b >= 0 && (value >> n) & 1u)
            values |= std::uint64_t{1} << b;
    }
    if (const int err = system_.setValues(held_.outputs.fd, held_.outputs.mask, values)) {
        trouble(err);
        return;
    }
    if (failing())
        setFailure({});
}

void GpioPort::trouble(int err)
{
    // A lost chip replaces any earlier failure text and gives up the lines, which makes check()
    // start looking. Other errors keep the lines and the first message, until an access succeeds.
    if (chipGone(err)) {
        letGo();
        setFailure(QStringLiteral("%1: the chip was removed; looking for %2 again")
                       .arg(held_.path,
                            config_.chipIsPath() ? config_.chip : QStringLiteral("chip %1").arg(config_.chip)));
        return;
    }
    if (!failing())
        setFailure(QStringLiteral("%1: %2").arg(held_.path, errnoText(err)));
}

void GpioPort::check()
{
    if (holding_) {
        // A removal shows only on an access: one read, which never waits.
        const Lines<5>& probe = held_.inputs;
        // Inputs are preferred for the probe, but a map without any has to read its outputs, with
        // the mask that belongs to that request.
        const int fd = probe.fd >= 0 ? probe.fd : held_.outputs.fd;
        const std::uint64_t mask = probe.fd >= 0 ? probe.mask : held_.outputs.mask;
        std::uint64_t values = 0;
        const int err = system_.getValues(fd, mask, values);
        // Other errors are left to in() and out(), which report them when they meet them.
        if (chipGone(err))
            trouble(err);
        return;
    }
    Trouble trouble;
    std::optional<Held> held = take(system_, mapFile_, config_, trouble);
    // While the chip is missing, the earlier text saying that it is being looked for stays.
    if (!held) {
        // Still gone, or back but not to be had yet: say why where it is back.
        if (!trouble.chipMissing)
            setFailure(trouble.reason);
        return;
    }
    // Replaces the tables as well as the descriptors, since a chip found by its label may return
    // under another path and with other line offsets.
    held_ = std::move(*held);
    holding_ = true;
    setFailure({});
}

QString GpioPort::description() const
{
    QString text = QStringLiteral("GPIO chip %1 (%2)").arg(held_.label, held_.path);
    // Unused pins appear as "-", so a name's position still tells its pin: "A - C" means that the
    // second is not connected.
    const auto list = [](const auto& shown) {
        QStringList names;
        for (const QString& s : shown)
            names << s;
        return names.join(u' ');
    };
    if (held_.inputs.mask)
        text += QStringLiteral(", inputs ") + list(held_.inputs.shown);
    if (held_.outputs.mask)
        text += QStringLiteral(", outputs ") + list(held_.outputs.shown);
    return text;
}

} // namespace zendrell
