/*
 * Reads a whole command line by offering each option to a list of groups and passing the other
 * arguments to the operands' own function. Groups are asked in order and the first that claims an
 * argument settles it. The completeness checks run only once the arguments have been read, so
 * options may depend on others that come later.
 */
#include "option_group.h"

namespace zendrell {

// The name is copied because the function may outlive the view's text; `on` is kept by reference
// and must outlive the group.
OptionGroup flagOption(QStringView name, bool& on, QString help)
{
    return {[name = name.toString(), &on](const QStringList& args, qsizetype& i, QString&) {
                if (args[i] != name)
                    return Take::NotMine;
                on = true;
                return Take::Taken;
            },
            {}, std::move(help)};
}

QString standardHelpText(int column)
{
    // The two texts are 12 and 15 characters wide, so column 19 pads them with 7 and 4 blanks. A
    // column below 15 would make a count negative.
    return QStringLiteral("  -h, --help") + QString(column - 12, u' ') + QStringLiteral("display this help and exit\n")
           + QStringLiteral("      --version") + QString(column - 15, u' ')
           + QStringLiteral("output version information and exit\n");
}

namespace {

Take takeOption(const QStringList& args, qsizetype& i, const std::vector<OptionGroup>& groups, QString& error)
{
    for (const OptionGroup& group : groups) {
        const Take take = group.take(args, i, error);
        if (take != Take::NotMine)
            return take;
    }
    error = unrecognizedOption(args[i]);
    return Take::Refused;
}

} // namespace

Reading readArguments(const QStringList& args, const std::vector<OptionGroup>& groups, const Operands& operands,
                      QString& error, qsizetype* end)
{
    bool optionsEnded = false;
    qsizetype i = 0;
    // The step relies on a taker leaving `i` at the last argument it used, not one past it.
    for (; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!optionsEnded && looksLikeOption(a)) {
            if (const StandardOption standard = standardOption(a); standard != StandardOption::None)
                return standard == StandardOption::Help ? Reading::Help : Reading::Version;
            if (operands.dashDashEndsOptions && a == u"--") {
                optionsEnded = true;
                continue;
            }
            if (takeOption(args, i, groups, error) == Take::Refused)
                return Reading::Refused;
            continue;
        }
        // Stops before the operand is taken, so `end` is its index and operands.take is not
        // called.
        if (operands.firstOperandEnds)
            break;
        if (operands.take(i, error) == Take::Refused)
            return Reading::Refused;
    }
    // Set before the checks below, so it holds even if they refuse; --help, --version and a
    // refused argument return without setting it.
    if (end)
        *end = i;
    if (operands.complete && !operands.complete(error))
        return Reading::Refused;
    for (const OptionGroup& group : groups) {
        if (group.complete && !group.complete(error))
            return Reading::Refused;
    }
    return Reading::Done;
}

QString optionsHelpText(const std::vector<OptionGroup>& groups, int standardColumn)
{
    QString help;
    for (const OptionGroup& group : groups)
        help += group.help;
    return help + standardHelpText(standardColumn);
}

} // namespace zendrell
