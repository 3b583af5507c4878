/*
 * Builds a program's version and error lines and recognises options among its arguments, keeping
 * no state between calls.
 */
#include "command_line.h"

#include "base/text_elide.h"

namespace zendrell {

QString versionText(QStringView program)
{
    return QStringLiteral("%1 (Zendrell) %2\n").arg(program, productVersion());
}

QString argumentErrorLine(QStringView program, const QString& problem)
{
    QString shown = elideForDisplay(problem);
    // A line break inside an argument would split the message, so control characters and Unicode
    // separators become '?'.
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u'?';
    }
    return QStringLiteral("%1: %2; try '%1 --help'\n").arg(program, shown);
}

QString unrecognizedOption(const QString& option)
{
    return QStringLiteral("unrecognized option '%1'").arg(option);
}

bool looksLikeOption(QStringView arg) { return arg.size() > 1 && arg.front() == u'-'; }

StandardOption standardOption(QStringView arg)
{
    if (arg == u"--help" || arg == u"-h")
        return StandardOption::Help;
    if (arg == u"--version")
        return StandardOption::Version;
    return StandardOption::None;
}

// Leaves i on the last argument consumed, not past it. True with an empty optional means the name
// came last, with no value after it.
bool takeOptionValue(const QStringList& args, qsizetype& i, QStringView name, std::optional<QString>& value)
{
    const QString& a = args[i];
    if (a == name) {
        value.reset();
        if (i + 1 < args.size())
            value = args[++i];
        return true;
    }
    // The size test makes a[name.size()] a valid index; a text ending at '=' gives an empty but
    // present value.
    if (a.size() > name.size() && a.startsWith(name) && a[name.size()] == u'=') {
        value = a.mid(name.size() + 1);
        return true;
    }
    return false;
}

} // namespace zendrell
