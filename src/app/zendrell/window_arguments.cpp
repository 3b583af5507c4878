/*
 * Reads the window's arguments from left to right into one WindowOptions and stops at the first
 * problem or at a request for help or the version. An argument that is no option becomes the
 * program file; an option is offered to the program's own options first and to Qt's table last.
 * Checks that need the whole command line run after the loop.
 */
#include "window_arguments.h"

#include "cli/cycle_option.h"

#include "cli/command_line.h"

#include <QStringView>

namespace zendrell {

namespace {

// The options Qt's application objects take (with one dash or two), and how
// each takes its value.
enum class QtValue { None, Next, NextOrEquals, EqualsOnly };
struct QtOption {
    QStringView name;
    QtValue value;
};
// Names stand without dashes, because takeQtOption strips them before it compares.
constexpr QtOption QtOptions[] = {
    {u"platform", QtValue::Next},       {u"platformpluginpath", QtValue::Next},
    {u"platformtheme", QtValue::Next},  {u"plugin", QtValue::Next},
    {u"qwindowgeometry", QtValue::Next}, {u"qwindowicon", QtValue::Next},
    {u"qwindowtitle", QtValue::Next},   {u"geometry", QtValue::Next},
    {u"icon", QtValue::Next},           {u"title", QtValue::Next},
    {u"display", QtValue::Next},        {u"name", QtValue::Next},
    {u"visual", QtValue::Next},         {u"session", QtValue::Next},
    {u"style", QtValue::NextOrEquals},  {u"stylesheet", QtValue::NextOrEquals},
    {u"qmljsdebugger", QtValue::EqualsOnly}, {u"reverse", QtValue::None},
    {u"widgetcount", QtValue::None},    {u"testability", QtValue::None},
    {u"sync", QtValue::None},           {u"nograb", QtValue::None},
    {u"dograb", QtValue::None},
};

// NotQt also covers a listed name written in a form it does not take, such as -platform=offscreen.
enum class QtMatch { NotQt, Taken, MissingValue };

// Takes Qt's option at args[i], with its value, leaving i at its last argument.
QtMatch takeQtOption(const QStringList& args, qsizetype& i)
{
    QStringView arg(args[i]);
    // "-style" and "--style" both become "style". One character is dropped even if it is no dash,
    // so call this only with an argument that is an option.
    arg = arg.mid(arg.startsWith(u"--") ? 2 : 1);
    const qsizetype equals = arg.indexOf(u'=');
    const QStringView name = equals < 0 ? arg : arg.left(equals);
    for (const QtOption& option : QtOptions) {
        if (option.name != name)
            continue;
        const bool canHaveEquals = option.value == QtValue::NextOrEquals || option.value == QtValue::EqualsOnly;
        // The value sits in the same argument here, so i stays where it is.
        if (equals >= 0)
            return canHaveEquals ? QtMatch::Taken : QtMatch::NotQt;
        if (option.value == QtValue::EqualsOnly)
            return QtMatch::NotQt;
        if (option.value == QtValue::None)
            return QtMatch::Taken;
        if (i + 1 >= args.size())
            return QtMatch::MissingValue;
        // The next argument is the value whatever it looks like: in "-title --run" the window
        // title is "--run", and the caller's loop never sees it as an option.
        ++i;
        return QtMatch::Taken;
    }
    return QtMatch::NotQt;
}

} // namespace

// `error` must not be null: the completeness checks at the end dereference it even when nothing is
// wrong.
std::optional<WindowOptions> parseWindowArguments(const QStringList& args, QString* error)
{
    WindowOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!looksLikeOption(a)) {
            if (!options.programFile.isEmpty()) {
                *error = QStringLiteral("unexpected argument '%1'").arg(a);
                return std::nullopt;
            }
            options.programFile = a;
            continue;
        }
        if (a == u"--run") {
            options.runAtStart = true;
            continue;
        }
        // Returns at once, so later arguments and the completeness checks are skipped: "--help"
        // followed by an unknown option still gives help, while an unknown option before it is an
        // error.
        if (const StandardOption standard = standardOption(a); standard != StandardOption::None) {
            options.action = standard == StandardOption::Help ? WindowOptions::Action::Help
                                                              : WindowOptions::Action::Version;
            return options;
        }
        // Each taker says whether the option is its own, and sets the error
        // when it refuses the option's value.
        QString optionError;
        // The || stops at the first taker that claims the option, so optionError is looked at only
        // after a claim.
        if (takeCycleOption(args, i, options.cycleNs, optionError)
            || takeModbusOption(args, i, options.modbus, optionError)
            || takeMqttOption(args, i, options.mqtt, optionError)) {
            if (!optionError.isEmpty()) {
                *error = optionError;
                return std::nullopt;
            }
            continue;
        }
        // Qt's options are only stepped over, nothing of them is stored in the result.
        switch (takeQtOption(args, i)) {
        case QtMatch::Taken:
            continue;
        case QtMatch::MissingValue:
            *error = QStringLiteral("option '%1' requires an argument").arg(a);
            return std::nullopt;
        case QtMatch::NotQt:
            *error = unrecognizedOption(a);
            return std::nullopt;
        }
    }
    // Waits until every argument is read, so the order of related options does not matter. When
    // the Modbus check fails, the MQTT one does not run and cannot replace its error.
    if (!modbusOptionsComplete(options.modbus, *error) || !mqttOptionsComplete(options.mqtt, *error))
        return std::nullopt;
    return options;
}

// Joins the window's own text with the help of the cycle, Modbus and MQTT options, so their
// wording is kept with those options.
QString windowHelpText()
{
    return QStringLiteral(
        "Usage: zendrell [OPTION]... [PROGRAM.prg]\n"
        "Open the Zendrell window: write a controller's rules, run them on the\n"
        "parallel port or the simulated port, and test the port by hand. At start\n"
        "it loads PROGRAM.prg, or else the program file last saved with Save All.\n"
        "The status line says which port is in use, where the Modbus/TCP server\n"
        "listens and whether the MQTT broker is reached.\n"
        "\n"
        "      --run        press Run once the window shows\n")
        + cycleHelpText()
        + modbusHelpText()
        + mqttHelpText()
        + QStringLiteral(
        "  -h, --help       display this help and exit\n"
        "      --version    output version information and exit\n"
        "\n"
        "Qt's options for the window work as well, for example -platform offscreen,\n"
        "-style Fusion, -reverse or -qwindowgeometry 800x600+0+0.\n"
        "\n"
        "Exit status: 0 the window was closed, 1 no display can be opened,\n"
        "2 bad arguments.\n");
}

} // namespace zendrell
