/*
 * Takes the --port-map file name as given, without opening the file, and wraps the option as a
 * group for readArguments.
 */
#include "port_map_option.h"

#include "command_line.h"

namespace zendrell {

bool takePortMapOption(const QStringList& args, qsizetype& i, std::optional<QString>& path, QString& error)
{
    std::optional<QString> value;
    if (!takeOptionValue(args, i, u"--port-map", value))
        return false;
    // "--port-map=" gives an empty value and is refused like a missing one; `path` then keeps what
    // it had.
    if (!value || value->isEmpty())
        error = QStringLiteral("option '--port-map' requires a file name");
    else
        path = *value;
    return true;
}

QString portMapHelpText()
{
    return QStringLiteral(
        "      --port-map FILE  what serves each port (a GPIO chip's lines, a\n"
        "                   Modbus/TCP I/O module, a parallel port), in place of\n"
        "                   ~/.config/zendrell/ports.conf or /etc/zendrell/ports.conf\n");
}

// `path` is held by reference, so the caller's variable must outlive the group.
OptionGroup portMapOption(std::optional<QString>& path)
{
    return {[&path](const QStringList& args, qsizetype& i, QString& error) {
                return takeResult(takePortMapOption(args, i, path, error), error);
            },
            {}, portMapHelpText()};
}

} // namespace zendrell
