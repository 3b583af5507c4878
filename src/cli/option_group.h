#pragma once

#include "cli/command_line.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace zendrell {

// What a group of options says of the argument in front of it.
enum class Take {
    NotMine, // another group's argument, or no option of this group
    Taken,   // its own, with its value: the reader goes on after it
    Refused, // its own, but not as given: `error` says why
};

// The options of one concern (the port, the scan's cycle, Modbus/TCP, MQTT,
// the trace ...), one type for every executable's command line: `take` looks
// at args[i] and takes its own option with its value (leaving i at its last
// argument); `complete`, after the last argument, checks what the group's
// options need of each other; `help` is its lines of --help, each ending in a
// line break.
struct OptionGroup {
    std::function<Take(const QStringList& args, qsizetype& i, QString& error)> take;
    std::function<bool(QString& error)> complete; // none: nothing to check
    QString help;
};

// What the older takers' answer (mine or not, an error or none) is.
inline Take takeResult(bool mine, const QString& error)
{
    return !mine ? Take::NotMine : error.isEmpty() ? Take::Taken : Take::Refused;
}

// "--name" alone, setting `on`.
OptionGroup flagOption(QStringView name, bool& on, QString help);

// --help (or -h) and --version, which every executable takes and shows last.
QString standardHelpText(int column = 19);

// How an executable reads the arguments that are no options.
struct Operands {
    // Takes the operand args[i] (Taken), or refuses it with `error`.
    std::function<Take(qsizetype i, QString& error)> take;
    // After the last argument, before the groups: the operands needed are there.
    std::function<bool(QString& error)> complete;
    // "--" ends the options: every argument after it is an operand.
    bool dashDashEndsOptions = false;
    // The first operand ends the options, and the reading: a command and its
    // own arguments follow (`readArguments`'s `end` says where).
    bool firstOperandEnds = false;
};

enum class Reading { Done, Help, Version, Refused };

// Reads `args` as every executable does: --help and --version end the reading
// at once; an argument that looks like an option goes to the groups in their
// order (one that none takes is an unrecognized option); any other to
// `operands`. After the last argument the operands and then each group check
// that they are complete. Refused sets `error`, the problem without the
// program's name.
Reading readArguments(const QStringList& args, const std::vector<OptionGroup>& groups, const Operands& operands,
                      QString& error, qsizetype* end = nullptr);

// The groups' lines of --help in their order, then the standard options'.
QString optionsHelpText(const std::vector<OptionGroup>& groups, int standardColumn = 19);

} // namespace zendrell
