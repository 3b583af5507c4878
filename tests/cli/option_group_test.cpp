/*
 * Checks how readArguments shares a command line between option groups and operands. Each argument
 * is offered to callbacks that take it, refuse it or, for a group, leave it to another; once the
 * arguments are read, the operands' and the groups' completion checks run. Reader supplies two
 * sample groups and an operand list, and keeps what they took so that the tests can compare it
 * with the outcome.
 */
#include "cli/option_group.h"

#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

// Two groups and a list of operands: what every executable's reading does.
struct Reader {
    bool fast = false;
    std::optional<QString> level;
    QStringList operands;
    // The callbacks write to this Reader through a reference and captured this pointers, so it
    // must stay in place for as long as the groups are in use.
    std::vector<OptionGroup> groups()
    {
        return {flagOption(u"--fast", fast, QStringLiteral("      --fast\n")),
                {[this](const QStringList& args, qsizetype& i, QString& error) {
                     std::optional<QString> value;
                     // False means another option. True with an empty value means that "--level"
                     // was the last argument and nothing followed it, which is a refusal and not a
                     // case for the next group.
                     if (!takeOptionValue(args, i, u"--level", value))
                         return Take::NotMine;
                     if (!value) {
                         error = QStringLiteral("no level");
                         return Take::Refused;
                     }
                     level = value;
                     return Take::Taken;
                 },
                 [this](QString& error) {
                     // Checked after the reading and not when "--fast" is met, so "--fast" may
                     // come before "--level".
                     if (fast && !level)
                         error = QStringLiteral("--fast needs --level");
                     return error.isEmpty();
                 },
                 QStringLiteral("      --level N\n")}};
    }
    Reading read(const QStringList& args, QString& error, bool dashDash = true, bool firstEnds = false,
                 qsizetype* end = nullptr)
    {
        Operands o;
        o.dashDashEndsOptions = dashDash;
        o.firstOperandEnds = firstEnds;
        o.take = [&](qsizetype i, QString& e) {
            if (args[i] == u"bad") {
                e = QStringLiteral("bad operand");
                return Take::Refused;
            }
            operands << args[i];
            return Take::Taken;
        };
        o.complete = [this](QString& e) {
            if (operands.isEmpty())
                e = QStringLiteral("no operand");
            return !operands.isEmpty();
        };
        return readArguments(args, groups(), o, error, end);
    }
};

TEST(OptionGroups, TakeRefuseCompleteAndEndTheReading)
{
    struct Case {
        QStringList args;
        Reading reading;
        QString error;
        QStringList operands;
    };
    // A refusal keeps the operands taken before it, hence {"a"} in those rows. After "--" even
    // "--fast" is an operand, while a lone "-" is one anywhere. "-h" without operands gives Help
    // and no error, as the completion checks are then skipped.
    const Case cases[] = {
        {{"--level=3", "a", "--fast", "b"}, Reading::Done, {}, {"a", "b"}},
        {{"a", "--level", "3", "--", "--fast", "-"}, Reading::Done, {}, {"a", "--fast", "-"}},
        {{"a", "--level"}, Reading::Refused, "no level", {"a"}},
        {{"a", "--slow"}, Reading::Refused, "unrecognized option '--slow'", {"a"}},
        {{"a", "bad"}, Reading::Refused, "bad operand", {"a"}},
        // The operands are checked before the groups.
        {{"--fast"}, Reading::Refused, "no operand", {}},
        {{"a", "--fast"}, Reading::Refused, "--fast needs --level", {"a"}},
        // --help and --version end it at once, whatever follows.
        {{"a", "--help", "--slow"}, Reading::Help, {}, {"a"}},
        {{"-h"}, Reading::Help, {}, {}},
        {{"--version", "bad"}, Reading::Version, {}, {}},
    };
    for (const Case& c : cases) {
        Reader r;
        QString error;
        EXPECT_EQ(r.read(c.args, error), c.reading) << c.args.join(u' ').toStdString();
        EXPECT_EQ(error, c.error) << c.args.join(u' ').toStdString();
        EXPECT_EQ(r.operands, c.operands) << c.args.join(u' ').toStdString();
    }
}

TEST(OptionGroups, WithoutDashDashItIsAnOptionAndTheFirstOperandMayEndTheOptions)
{
    Reader r;
    QString error;
    EXPECT_EQ(r.read({"a", "--"}, error, false), Reading::Refused);
    EXPECT_EQ(error, QStringLiteral("unrecognized option '--'"));

    Reader command;
    qsizetype end = -1;
    // The level group's check returns error.isEmpty(), so the text left by the first reading could
    // make this one fail.
    error.clear();
    // The completion check wants an operand; this one satisfies it whether or not "pins" is handed
    // to the operand callback.
    command.operands << QStringLiteral("given");
    EXPECT_EQ(command.read({"--fast", "--level", "1", "pins", "--slow"}, error, true, true, &end), Reading::Done);
    // The index of "pins", after "--fast", "--level" and "1". The unknown "--slow" behind it is
    // not looked at, or the reading would be refused.
    EXPECT_EQ(end, 3);
    EXPECT_TRUE(command.fast);
}

TEST(OptionGroups, HelpIsEachGroupsLinesThenTheStandardOptions)
{
    Reader r;
    EXPECT_EQ(optionsHelpText(r.groups()), QStringLiteral("      --fast\n      --level N\n"
                                                          "  -h, --help       display this help and exit\n"
                                                          "      --version    output version information and exit\n"));
    // The number is the column where the descriptions start: "  -h, --help" has 12 characters, so
    // 8 spaces follow. The text above uses column 19.
    EXPECT_EQ(standardHelpText(20), QStringLiteral("  -h, --help        display this help and exit\n"
                                                   "      --version     output version information and exit\n"));
}

} // namespace
} // namespace zendrell::test
