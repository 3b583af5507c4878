#include "code_highlighter.h"

#include "base/field.h"

#include <QEvent>
#include <algorithm>
#include <QPlainTextEdit>
#include <QTextBlockUserData>
#include <QTextDocument>

namespace zendrell::ui {

namespace {

// The reasons a marked line carries, for its tooltip.
class LineReasons final : public QTextBlockUserData {
public:
    explicit LineReasons(QString text) : text(std::move(text)) {}
    QString text;
};

// No rule is near this long; past it a line's words keep the plain colour,
// so that a line of thousands of words is laid out as one piece.
constexpr qsizetype ColouredLength = 1000;
// Run takes 100 lines; a text of many thousands (a file that is no program)
// is coloured only this far, so that loading it costs no more than showing it.
constexpr int ColouredLines = 1000;

bool darkBase(const QPalette& palette)
{
    return palette.color(QPalette::Base).lightness() < 128;
}

} // namespace

CodeHighlighter::Colours CodeHighlighter::coloursFor(const QPalette& palette)
{
    if (darkBase(palette))
        return {QColor(0x82, 0xb1, 0xff), QColor(0xf0, 0x9a, 0xff), QColor(0x5f, 0xd7, 0xd7), QColor(0xa0, 0xa8, 0xb0),
                QColor(0xff, 0x6e, 0x6e), QColor(0xff, 0x55, 0x55), QColor(0xff, 0xb3, 0x47)};
    return {QColor(0x00, 0x33, 0xb3), QColor(0x87, 0x10, 0x94), QColor(0x00, 0x6e, 0x78), QColor(0x5c, 0x63, 0x70),
            QColor(0xc0, 0x00, 0x00), QColor(0xe0, 0x00, 0x00), QColor(0xc8, 0x78, 0x00)};
}

CodeHighlighter::CodeHighlighter(QPlainTextEdit* editor, const Field& code, int shownLineLength)
    : QSyntaxHighlighter(editor->document()),
      editor_(editor),
      code_(code),
      shownLineLength_(shownLineLength),
      colours_(coloursFor(editor->palette()))
{
    editor->installEventFilter(this);
    blockCount_ = editor->document()->blockCount();
    // Lines deleted above the coloured ones bring uncoloured ones up.
    connect(editor->document(), &QTextDocument::blockCountChanged, this, [this](int count) {
        const int removed = blockCount_ - count;
        blockCount_ = count;
        for (int n = std::max(0, ColouredLines - removed); n < std::min(count, ColouredLines); ++n)
            rehighlightBlock(document()->findBlockByNumber(n));
    });
}

bool CodeHighlighter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor_ && event->type() == QEvent::PaletteChange) {
        colours_ = coloursFor(editor_->palette());
        rehighlight();
    }
    return false;
}

QString CodeHighlighter::reasonsOf(const QTextBlock& block)
{
    const auto* reasons = dynamic_cast<const LineReasons*>(block.userData());
    return reasons ? reasons->text : QString();
}

QString CodeHighlighter::wholeLine(const QString& shown) const
{
    // A cut line is its first shownLineLength characters and an ellipsis.
    if (shownLineLength_ <= 0 || shown.size() != shownLineLength_ + 1 || !shown.endsWith(QChar(0x2026)))
        return shown;
    if (!linesTaken_ || linesRevision_ != code_.revision()) {
        lines_ = codeLines(code_.text());
        linesRevision_ = code_.revision();
        linesTaken_ = true;
    }
    const int number = currentBlock().blockNumber();
    if (number < lines_.size()) {
        const QString& line = lines_[number];
        if (line.size() > shownLineLength_ && line.startsWith(QStringView(shown).chopped(1)))
            return line;
    }
    return shown;
}

void CodeHighlighter::highlightBlock(const QString& text)
{
    if (currentBlock().blockNumber() >= ColouredLines) {
        setCurrentBlockUserData(nullptr);
        return;
    }
    const LineCheck check = checkCodeLine(wholeLine(text), ColouredLength);

    if (!check.fine()) {
        QTextCharFormat mark;
        mark.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        const RuleFault worst = check.worst();
        mark.setUnderlineColor(worst >= RuleFault::MayStop ? colours_.stops : colours_.note);
        setFormat(0, static_cast<int>(text.size()), mark);
        setCurrentBlockUserData(new LineReasons(check.reasons()));
    } else {
        setCurrentBlockUserData(nullptr);
    }

    for (const WordMark& w : check.words) {
        if (w.span.start >= text.size())
            break; // past what the editor shows of a cut line
        QTextCharFormat f = format(static_cast<int>(w.span.start));
        switch (w.kind) {
        case WordKind::Keyword:
            f.setForeground(colours_.keyword);
            break;
        case WordKind::PointNumber:
            f.setForeground(colours_.point);
            break;
        case WordKind::Number:
            f.setForeground(colours_.number);
            break;
        case WordKind::Comment:
            f.setForeground(colours_.comment);
            f.setFontItalic(true);
            break;
        case WordKind::Bad:
            f.setForeground(colours_.bad);
            break;
        case WordKind::Other:
            continue;
        }
        setFormat(static_cast<int>(w.span.start), static_cast<int>(w.span.length), f);
    }
}

} // namespace zendrell::ui
