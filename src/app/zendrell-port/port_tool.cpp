/*
 * Turns a shell command line into one action on a simulated port: print its three registers or set
 * input pins. Parsing comes first and touches no port; it yields a command that carries either an
 * error or everything the action needs. The runner then answers bad arguments, help and version by
 * itself, and constructs the port only for the two remaining actions. Port failures are polled
 * after construction and again after the action, and both end in exit status 1.
 */
#include "port_tool.h"

#include "cli/command_line.h"
#include "cli/port_name.h"
#include "platform/port/simulated_port.h"

#include "base/input_pins.h"

namespace zendrell {

namespace {

const char* const kUsage =
    "Usage: zendrell-port [--port PORT] show\n"
    "  or:  zendrell-port [--port PORT] pins PIN=LEVEL...\n"
    "Show the registers of a simulated parallel port, or set its input pins.\n"
    "\n"
    "      --port PORT  LPT1 (888), LPT2 (632, the default) or an address\n"
    "                   (decimal, or hexadecimal after $, x or 0x)\n"
    "  -h, --help       display this help and exit\n"
    "      --version    output version information and exit\n"
    "\n"
    "show prints the data, status and control registers in decimal. pins sets\n"
    "input pins: PIN is 10, 11, 12, 13 or 15, LEVEL is 1 (high) or 0 (low).\n"
    "\n"
    "The port file is $XDG_RUNTIME_DIR/zendrell/port-ADDRESS, or\n"
    "/tmp/zendrell-UID/port-ADDRESS when XDG_RUNTIME_DIR is unset or relative.\n"
    "\n"
    "Exit status: 0 done, 1 the port file cannot be used, 2 bad arguments.\n";

// Starts from a fresh command, so a base or pins already parsed are discarded along with the
// faulty arguments.
PortToolCommand failed(QString error)
{
    PortToolCommand c;
    c.error = std::move(error);
    return c;
}

} // namespace

PortToolCommand parsePortToolArgs(const QStringList& args)
{
    PortToolCommand command;
    qsizetype i = 0;
    bool portGiven = false;
    for (; i < args.size(); ++i) {
        const QString& a = args[i];
        // Help and version return at once, so whatever follows them is not checked: "--help
        // --bogus" prints the help, while "--bogus --help" is refused.
        if (const StandardOption standard = standardOption(a); standard != StandardOption::None) {
            command.action = standard == StandardOption::Help ? PortToolCommand::Action::Help
                                                              : PortToolCommand::Action::Version;
            return command;
        }
        PortChoice port;
        QString error;
        if (takePortOption(args, i, port, error)) {
            // A true return also covers a --port that is wrong, so the error must be looked at
            // before the port is used.
            if (!error.isEmpty())
                return failed(error);
            if (portGiven)
                return failed(QStringLiteral("--port given twice"));
            portGiven = true;
            command.base = port.base;
        } else if (looksLikeOption(a)) {
            return failed(unrecognizedOption(a));
        } else {
            // The first word that is no option is the command, and i stays on it. Options are not
            // recognized after it: "show --help" is refused as an extra argument.
            break;
        }
    }
    if (i >= args.size())
        return failed(QStringLiteral("no command: give 'show' or 'pins'"));

    const QString& verb = args[i++];
    if (verb == u"show") {
        if (i < args.size())
            return failed(QStringLiteral("'show' takes no arguments, got '%1'").arg(args[i]));
        command.action = PortToolCommand::Action::Show;
        return command;
    }
    if (verb != u"pins")
        return failed(QStringLiteral("unknown command '%1': give 'show' or 'pins'").arg(verb));

    command.action = PortToolCommand::Action::Pins;
    if (i >= args.size())
        return failed(QStringLiteral("'pins' needs at least one PIN=LEVEL, for example 15=1"));
    for (; i < args.size(); ++i) {
        const QString& setting = args[i];
        const qsizetype eq = setting.indexOf(u'=');
        bool pinOk = false;
        // "15=1" splits at index 2 into pin 15 and level "1". With no "=", or with nothing before
        // it, pinOk stays false and the setting is refused below. Only the first "=" splits, so
        // "15=1=0" has the level "1=0" and is refused too.
        const int pin = eq > 0 ? setting.left(eq).toInt(&pinOk, 10) : 0;
        const QString level = eq > 0 ? setting.mid(eq + 1) : QString();
        if (!pinOk || (level != u"0" && level != u"1"))
            return failed(QStringLiteral("'%1' is not PIN=LEVEL (for example 15=1 or 11=0)").arg(setting));
        // Comparing with the number written back refuses spellings that toInt accepts, such as
        // "015" or "+15".
        if (!inputPinAt(pin) || setting.left(eq) != QString::number(pin))
            return failed(QStringLiteral("'%1': pin %2 is not an input pin (10, 11, 12, 13 or 15)")
                              .arg(setting, setting.left(eq)));
        // A pin given twice is kept twice and set in that order, so the later level is applied
        // last.
        command.pins.emplace_back(pin, level == u"1");
    }
    return command;
}

int runPortTool(const QStringList& args, const SimulatedPortPlace& place, const Clock& clock, QTextStream& out,
                QTextStream& err)
{
    const PortToolCommand command = parsePortToolArgs(args);
    if (!command.error.isEmpty()) {
        err << argumentErrorLine(u"zendrell-port", command.error);
        return BadArgumentsExitStatus;
    }
    if (command.action == PortToolCommand::Action::Help) {
        out << kUsage;
        return 0;
    }
    if (command.action == PortToolCommand::Action::Version) {
        out << versionText(u"zendrell-port");
        return 0;
    }

    // Only the input pins are driven: beside a controller that holds the port.
    SimulatedPort port(command.base, place, clock, SimulatedPort::Role::PinDriver);
    if (port.failing()) {
        err << "zendrell-port: " << port.failure() << "\n";
        return 1;
    }
    if (command.action == PortToolCommand::Action::Show) {
        const int data = port.in(DataRegister);
        const int status = port.in(StatusRegister);
        const int control = port.in(ControlRegister);
        // Nothing is printed unless all three reads worked; a failure is reported by the check
        // after the branches.
        if (!port.failing())
            out << "data=" << data << " status=" << status << " control=" << control << "\n";
    } else {
        // The whole list was parsed beforehand, so one malformed setting means that no pin is set.
        for (const auto& [pin, high] : command.pins)
            port.setPinLevel(pin, high);
    }
    if (port.failing()) {
        err << "zendrell-port: " << port.failure() << "\n";
        return 1;
    }
    return 0;
}

} // namespace zendrell
