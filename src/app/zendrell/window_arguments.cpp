#include "window_arguments.h"

#include "cli/command_line.h"
#include "cli/cycle_option.h"
#include "cli/option_group.h"
#include "cli/port_map_option.h"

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

// Qt's option at args[i], with its value: Qt's application object takes it
// afterwards. Its help is the text after the options.
OptionGroup qtOptions()
{
    return {[](const QStringList& args, qsizetype& i, QString& error) {
                QStringView arg(args[i]);
                arg = arg.mid(arg.startsWith(u"--") ? 2 : 1);
                const qsizetype equals = arg.indexOf(u'=');
                const QStringView name = equals < 0 ? arg : arg.left(equals);
                for (const QtOption& option : QtOptions) {
                    if (option.name != name)
                        continue;
                    const bool canHaveEquals =
                        option.value == QtValue::NextOrEquals || option.value == QtValue::EqualsOnly;
                    if (equals >= 0)
                        return canHaveEquals ? Take::Taken : Take::NotMine;
                    if (option.value == QtValue::EqualsOnly)
                        return Take::NotMine;
                    if (option.value == QtValue::None)
                        return Take::Taken;
                    if (i + 1 >= args.size()) {
                        error = QStringLiteral("option '%1' requires an argument").arg(args[i]);
                        return Take::Refused;
                    }
                    ++i;
                    return Take::Taken;
                }
                return Take::NotMine;
            },
            {}, QString()};
}

// The window's options, in the order they are tried and shown.
// The window scans in the thread that draws it: at real-time priority a
// long paint would hold up the whole desktop. Refused with that reason.
OptionGroup noRealtimeOption()
{
    return {[](const QStringList& args, qsizetype& i, QString& error) {
                if (args[i] != u"--realtime" && !args[i].startsWith(u"--realtime="))
                    return Take::NotMine;
                error = QStringLiteral("--realtime is for zendrell-run only: the window scans in its drawing "
                                       "thread, which at real-time priority could hold up the desktop");
                return Take::Refused;
            },
            {},
            {}};
}

std::vector<OptionGroup> windowOptionGroups(WindowOptions& options)
{
    return {flagOption(u"--run", options.runAtStart,
                       QStringLiteral("      --run        press Run once the window shows\n")),
            portMapOption(options.portMap), cycleOption(options.cycleNs), noRealtimeOption(),
            modbusOptions(options.modbus), mqttOptions(options.mqtt), webOptions(options.web), qtOptions()};
}

} // namespace

std::optional<WindowOptions> parseWindowArguments(const QStringList& args, QString* error)
{
    WindowOptions options;
    Operands programFile;
    programFile.take = [&](qsizetype i, QString& problem) {
        if (!options.programFile.isEmpty()) {
            problem = QStringLiteral("unexpected argument '%1'").arg(args[i]);
            return Take::Refused;
        }
        options.programFile = args[i];
        return Take::Taken;
    };
    switch (readArguments(args, windowOptionGroups(options), programFile, *error)) {
    case Reading::Refused:
        return std::nullopt;
    case Reading::Help:
        options.action = WindowOptions::Action::Help;
        break;
    case Reading::Version:
        options.action = WindowOptions::Action::Version;
        break;
    case Reading::Done:
        break;
    }
    return options;
}

QString windowHelpText()
{
    WindowOptions shown;
    return QStringLiteral(
        "Usage: zendrell [OPTION]... [PROGRAM.prg]\n"
        "Open the Zendrell window: write a controller's rules, run them on the\n"
        "parallel port or the simulated port, and test the port by hand. At start\n"
        "it loads PROGRAM.prg, or else the program file last saved with Save All.\n"
        "The status line says which port is in use, where the Modbus/TCP server\n"
        "listens and whether the MQTT broker is reached.\n"
        "\n")
        + optionsHelpText(windowOptionGroups(shown))
        + QStringLiteral(
        "\n"
        "Qt's options for the window work as well, for example -platform offscreen,\n"
        "-style Fusion, -reverse or -qwindowgeometry 800x600+0+0.\n"
        "\n"
        "Exit status: 0 the window was closed, 1 no display can be opened,\n"
        "2 bad arguments.\n");
}

} // namespace zendrell
