// Every rule-language example in README.md and docs/*.md runs as shown.
// Examples are fenced code blocks tagged "zendrell"; every fenced block must
// carry a tag, so that an untagged rule example cannot slip past this test.
#include "support/rig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

struct CodeBlock {
    QString file;
    int line = 0; // of the opening fence, from 1
    QString tag;
    QString code;
};

// README.md comes first, then the Markdown files directly inside docs in name order; subfolders
// are not searched.
QStringList documents()
{
    const QDir source(QStringLiteral(ZENDRELL_SOURCE_DIR));
    QStringList files{source.filePath(QStringLiteral("README.md"))};
    const QDir docs(source.filePath(QStringLiteral("docs")));
    for (const QString& name : docs.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name))
        files << docs.filePath(name);
    return files;
}

// Walks the lines with one piece of state, the open block: outside a block only an opening fence
// matters, inside one each line is body until a matching fence closes it. An unreadable file
// records a failure and yields no blocks.
std::vector<CodeBlock> codeBlocks(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Up to three leading spaces, then at least three backticks or tildes, then the first word
    // after them as the tag.
    static const QRegularExpression fence(QStringLiteral("^ {0,3}(```+|~~~+)\\s*(\\S*)"));
    std::vector<CodeBlock> blocks;
    // Points into the vector, whose growth could move the elements. It stays valid because a block
    // is added only while this is null.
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
            // The last block's code is filled in only here, so a block that is never closed keeps
            // empty code and is reported after the loop.
            open->code = body.join(QStringLiteral("\r\n"));
            open = nullptr;
        } else {
            body << lines[i];
        }
    }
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
            // A new rig for each example keeps points, counters and log lines from carrying over
            // into the next one.
            Rig rig;
            rig.run(block.code);
            for (const auto& box : rig.dialogs.boxes)
                ADD_FAILURE() << "box \"" << box.title.toStdString() << "\": " << box.text.toStdString();
            // Ran until the rig stopped it: no error line, no early end.
            EXPECT_EQ(rig.logTexts(), (QStringList{QStringLiteral("Started"), QStringLiteral("Stopped")}));
            EXPECT_GE(rig.pump.count, rig.maxYields);
        }
    }
    // Without this, a search that found no examples would pass with nothing run.
    EXPECT_GT(examples, 0) << "README.md has a rule-language example";
}

} // namespace
} // namespace zendrell::test
