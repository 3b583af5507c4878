// Every rule-language example in README.md and docs/*.md runs as shown.
// Examples are fenced code blocks tagged "zendrell"; every fenced block must
// carry a tag, so that an untagged rule example cannot slip past this test.
#include "support/rig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

struct CodeBlock {
    QString file;
    int line = 0; // of the opening fence, from 1
    QString tag;
    QString code;
};

QStringList documents()
{
    // The source directory is compiled in, so the test finds the documents from any working
    // directory. Only docs itself is listed, not its subdirectories, in name order.
    const QDir source(QStringLiteral(ZENDRELL_SOURCE_DIR));
    QStringList files{source.filePath(QStringLiteral("README.md"))};
    const QDir docs(source.filePath(QStringLiteral("docs")));
    for (const QString& name : docs.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name))
        files << docs.filePath(name);
    return files;
}

std::vector<CodeBlock> codeBlocks(const QString& path)
{
    QFile file(path);
    // Recorded as a failure here, because the empty list returned would otherwise look like a
    // document without examples.
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Three or more backticks or tildes, indented by at most three spaces; with four, Markdown
    // sees an indented code block. The second capture is the first word after the fence, the tag.
    static const QRegularExpression fence(QStringLiteral("^ {0,3}(```+|~~~+)\\s*(\\S*)"));
    std::vector<CodeBlock> blocks;
    // Points into the vector, which is sound only because a block is added solely while none is
    // open: push_back may move the elements.
    CodeBlock* open = nullptr;
    QString closer;
    QStringList body;
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = fence.match(lines[i]);
        if (!open) {
            if (!m.hasMatch())
                continue;
            blocks.push_back({QFileInfo(path).fileName(), i + 1, m.captured(2), {}});
            open = &blocks.back();
            closer = m.captured(1);
            body.clear();
        } else if (m.hasMatch() && m.captured(1).startsWith(closer) && m.captured(2).isEmpty()) {
            // Reached by a bare fence of the opener's character and at least its length, so a
            // block opened with four backticks can show one of three. The lines are joined with CR
            // LF, the line end of rule programs.
            open->code = body.join(QStringLiteral("\r\n"));
            open = nullptr;
        } else {
            body << lines[i];
        }
    }
    // The code is stored at the closing fence, so an unclosed block would be returned with empty
    // code and could run without complaint.
    EXPECT_EQ(open, nullptr) << path.toStdString() << ": a code block is never closed";
    return blocks;
}

TEST(DocExamples, EveryCodeBlockSaysWhatItHolds)
{
    for (const QString& path : documents()) {
        for (const CodeBlock& block : codeBlocks(path))
            EXPECT_FALSE(block.tag.isEmpty()) << block.file.toStdString() << ":" << block.line
                                              << ": a code block without a tag (zendrell, sh, text...)";
    }
}

TEST(DocExamples, EveryRuleLanguageExampleRuns)
{
    int examples = 0;
    for (const QString& path : documents()) {
        for (const CodeBlock& block : codeBlocks(path)) {
            if (block.tag != QLatin1String("zendrell"))
                continue;
            ++examples;
            SCOPED_TRACE(block.file.toStdString() + ":" + std::to_string(block.line));
            Rig rig;
            rig.run(block.code);
            for (const auto& box : rig.dialogs.boxes)
                ADD_FAILURE() << "box \"" << box.title.toStdString() << "\": " << box.text.toStdString();
            // Ran until the rig stopped it: no error line, no early end.
            EXPECT_EQ(rig.logTexts(), (QStringList{QStringLiteral("Started"), QStringLiteral("Stopped")}));
            // An early end could leave the same two log lines; reaching the yield limit shows that
            // the program was still running when the rig stopped it.
            EXPECT_GE(rig.pump.count, rig.maxYields);
        }
    }
    EXPECT_GT(examples, 0) << "README.md has a rule-language example";
}

// The first cells of the guide's "When something looks wrong" table.
QStringList troubleTableCells()
{
    QFile file(QDir(QStringLiteral(ZENDRELL_SOURCE_DIR)).filePath(QStringLiteral("docs/guide.md")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    // The line breaks on both sides make this match the whole heading line and not a mention of it
    // in the text.
    const qsizetype at = text.indexOf(QStringLiteral("\n## When something looks wrong\n"));
    if (at < 0)
        return {};
    QStringList cells;
    // mid(1) drops the heading itself, which also starts with "## " and would end the loop at
    // once.
    for (const QString& line : text.mid(at + 1).split(QLatin1Char('\n')).mid(1)) {
        if (line.startsWith(QStringLiteral("## ")))
            break;
        // The text before the first bar is field 0, so field 1 is the first cell: "| a | b |"
        // gives "a". The header and the dashes below it are collected too.
        if (line.startsWith(QLatin1Char('|')))
            cells << line.section(QLatin1Char('|'), 1, 1).trimmed();
    }
    return cells;
}

// A message with its quoted text, whatever it is, as "'...'", and no full stop.
QString messageForm(QString text)
{
    // Makes messages comparable whatever text they quote: "'ab:cd' is not a valid time." becomes
    // "'...' is not a valid time".
    static const QRegularExpression quoted(QStringLiteral("'[^']*'"));
    text.replace(quoted, QStringLiteral("'...'"));
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

TEST(DocExamples, TheGuideTellsWhatEachErrorBoxOfARunMeans)
{
    const QStringList cells = troubleTableCells();
    // An unreadable guide, a renamed heading and a missing table all arrive here as an empty list.
    ASSERT_FALSE(cells.isEmpty()) << "docs/guide.md has a \"When something looks wrong\" table";
    // The message each row quotes.
    static const QRegularExpression message(QStringLiteral("^\"([^\"]*)\""));
    QStringList forms;
    for (const QString& cell : cells) {
        const QRegularExpressionMatch m = message.match(cell);
        // Cells that do not begin with a message in double quotes, such as the header, drop out
        // here.
        if (m.hasMatch())
            forms << messageForm(m.captured(1));
    }
    // A text that does not convert, met by Run.
    const std::function<void(Rig&)> faults[] = {
        [](Rig& r) { r.setup.counterPresets[1].set(QStringLiteral("abc")); },
        [](Rig& r) { r.setup.timerPresets[1].set(QStringLiteral("1o0")); },
        [](Rig& r) { r.setup.calendar.dayStart[1].set(QStringLiteral("25:99")); },
    };
    // Each fault gets its own rig, so exactly one box is expected and its text belongs to that
    // fault alone.
    for (const auto& fault : faults) {
        Rig rig;
        fault(rig);
        rig.run(QStringLiteral("out 21"));
        ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
        const QString form = messageForm(rig.dialogs.boxes[0].text);
        EXPECT_TRUE(forms.contains(form)) << "the guide's table has no row for \"" << form.toStdString() << "\"";
    }
}

} // namespace
} // namespace zendrell::test
