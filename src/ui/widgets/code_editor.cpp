/*
 * Draws a run's live marks on a plain-text editor: lamps in a margin widget beside the text, glows
 * and bars on the operands in the viewport. setLiveMarks stores one entry per line and asks for
 * repaints where old and new differ; paintEvent and paintMargin later walk the blocks in sight and
 * read those entries. The repaint requests and the painting share lampRect and wordRect, so the
 * two agree on places. Word extents are measured on first use and kept in extents_ until the text
 * or font changes.
 */
#include "code_editor.h"

#include "lamp.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

namespace zendrell::ui {

namespace {

constexpr int LampSize = 9;
// Leaves 4 pixels on either side of a lamp: (17 - 9) / 2.
constexpr int MarginWidth = LampSize + 8;

} // namespace

// Holds no marks of its own: painting goes back to the editor, which has the marks and the block
// geometry.
class CodeEditor::LampMargin final : public QWidget {
public:
    explicit LampMargin(CodeEditor* editor) : QWidget(editor), editor_(editor)
    {
        setObjectName(QStringLiteral("lampMargin"));
    }
    QSize sizeHint() const override { return {MarginWidth, 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { editor_->paintMargin(event); }

private:
    CodeEditor* editor_;
};

CodeEditor::CodeEditor(QWidget* parent) : QPlainTextEdit(parent), margin_(new LampMargin(this))
{
    setViewportMargins(MarginWidth, 0, 0, 0);
    // Measured words hold only while the text and its font stay.
    connect(document(), &QTextDocument::contentsChange, this, [this] { extents_.clear(); });
    // A scroll moves the painted lamps along with the text; any other request repaints the same
    // rows of the margin as of the viewport.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy != 0)
            margin_->scroll(0, dy);
        else
            margin_->update(0, rect.y(), margin_->width(), rect.height());
    });
}

QWidget* CodeEditor::lampMargin() const
{
    return margin_;
}

void CodeEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // The viewport has no top margin, so the lamp margin starts at the same height. Heights worked
    // out for the viewport therefore hold in the margin unchanged, which lampRect relies on.
    const QRect c = contentsRect();
    margin_->setGeometry(c.left(), c.top(), MarginWidth, c.height());
}

void CodeEditor::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        extents_.clear();
}

void CodeEditor::setLiveMarks(std::vector<LineMarks> marks)
{
    if (marks == marks_)
        return;
    std::vector<LineMarks> before = std::move(marks_);
    marks_ = std::move(marks);
    if (before.empty()) {
        // A run's lines are painted again and again: their shaped text is
        // kept rather than shaped anew at every paint.
        for (QTextBlock b = document()->begin(); b.isValid() && b.blockNumber() < static_cast<int>(marks_.size()); b = b.next())
            if (b.layout())
                b.layout()->setCacheEnabled(true);
    }
    // Marks appearing or vanishing altogether also come this way, as one of the sizes is then 0.
    if (before.size() != marks_.size()) {
        viewport()->update();
        margin_->update();
    } else {
        // Only the lines whose marks changed are painted again.
        for (std::size_t i = 0; i < marks_.size(); ++i)
            if (!(before[i] == marks_[i]))
                updateLine(static_cast<int>(i), &before[i], &marks_[i]);
    }
    // Sent even when just the steps differ, a change for which updateLine asks no repaint.
    emit liveMarksChanged();
}

void CodeEditor::updateLine(int line, const LineMarks* before, const LineMarks* after)
{
    // Depends on the line's place, not on whether it has a lamp, so it also serves as the sight
    // test for the operands.
    const QRect lamp = lampRect(line);
    if (lamp.isEmpty())
        return; // out of sight
    if (before->lamp != after->lamp)
        margin_->update(lamp);
    if (before->operands == after->operands)
        return;
    // Joins the old and the new words, so that a mark that went away is wiped too.
    QRect words;
    for (const LineMarks* m : {before, after})
        for (const OperandMark& o : m->operands)
            words |= wordRect(line, o.span);
    // The glow reaches 2 pixels past a word on each side and the bar 1; 3 covers both.
    viewport()->update(words.adjusted(-3, 0, 3, 1));
}

QString CodeEditor::hintOf(int line, const QString& reasons) const
{
    QString steps;
    if (line >= 0 && static_cast<std::size_t>(line) < marks_.size())
        steps = marks_[static_cast<std::size_t>(line)].steps;
    if (steps.isEmpty())
        return reasons;
    return reasons.isEmpty() ? steps : steps + QStringLiteral("\n\n") + reasons;
}

QRect CodeEditor::lineRect(const QTextBlock& block) const
{
    // From document coordinates to viewport ones, so the result holds until the next scroll.
    const QRectF g = blockBoundingGeometry(block).translated(contentOffset());
    return QRect(0, static_cast<int>(g.top()), viewport()->width(), static_cast<int>(g.height()));
}

QRect CodeEditor::lampRect(int line) const
{
    const QTextBlock block = document()->findBlockByNumber(line);
    if (!block.isValid() || !block.isVisible())
        return {};
    const QRect r = lineRect(block);
    if (r.bottom() < 0 || r.top() > viewport()->height())
        return {};
    return {(MarginWidth - LampSize) / 2, r.top() + (r.height() - LampSize) / 2, LampSize, LampSize};
}

QRect CodeEditor::wordRect(int line, TextSpan span) const
{
    const QTextBlock block = document()->findBlockByNumber(line);
    // A block's length counts its line separator, hence the - 1: \"LD X1\" has length 6, and a
    // span of 2 from 3 still fits. A span reaching past the text gets an empty rectangle.
    if (!block.isValid() || span.start + span.length > block.length() - 1 || !block.layout())
        return {};
    const QTextLine text = block.layout()->lineForTextPosition(static_cast<int>(span.start));
    if (!text.isValid())
        return {};
    const QRectF g = blockBoundingGeometry(block).translated(contentOffset());
    const auto [x1, x2] = wordExtent(block, span);
    return QRectF(g.left() + x1, g.top() + text.y(), x2 - x1, text.height()).toAlignedRect();
}

// The extents are relative to the line's layout, not the viewport, so scrolling leaves them valid;
// wordRect adds the block's place.
std::pair<qreal, qreal> CodeEditor::wordExtent(const QTextBlock& block, TextSpan span) const
{
    // Line in the upper half, start column in the lower; the words of a line are told apart by
    // their start alone.
    const quint64 key = (static_cast<quint64>(block.blockNumber()) << 32) | static_cast<quint32>(span.start);
    if (const auto it = extents_.constFind(key); it != extents_.constEnd())
        return *it;
    const QTextLine text = block.layout()->lineForTextPosition(static_cast<int>(span.start));
    const std::pair<qreal, qreal> e{text.cursorToX(static_cast<int>(span.start)),
                                    text.cursorToX(static_cast<int>(span.start + span.length))};
    extents_.insert(key, e);
    return e;
}

void CodeEditor::paintEvent(QPaintEvent* event)
{
    if (marks_.empty()) {
        QPlainTextEdit::paintEvent(event);
        return;
    }
    // Behind the words a lit operand glows; under every operand a bar, lit
    // or off, says how it reads now.
    std::vector<std::pair<QRect, bool>> words;
    const int height = viewport()->height();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const int line = block.blockNumber();
        if (static_cast<std::size_t>(line) >= marks_.size())
            break;
        if (lineRect(block).top() > height)
            break;
        for (const OperandMark& m : marks_[static_cast<std::size_t>(line)].operands) {
            const QRect r = wordRect(line, m.span);
            if (!r.isEmpty())
                words.emplace_back(r, m.on);
        }
    }
    {
        // The inner scope ends this painter before the base class opens its own on the viewport; a
        // widget takes one active painter at a time.
        QPainter p(viewport());
        p.setPen(Qt::NoPen);
        QColor glow = Lamp::OnColour;
        glow.setAlpha(56);
        for (const auto& [r, on] : words)
            if (on)
                p.fillRect(r.adjusted(-2, 0, 2, 0), glow);
    }
    QPlainTextEdit::paintEvent(event);
    QPainter p(viewport());
    // Covers the word's two lowest pixel rows: with bottom 50, rows 49 and 50. Drawn after the
    // text, so it lies on top.
    for (const auto& [r, on] : words)
        p.fillRect(QRect(r.left() - 1, r.bottom() - 1, r.width() + 2, 2), on ? Lamp::OnColour : Lamp::OffColour);
}

void CodeEditor::paintMargin(QPaintEvent* event)
{
    QPainter p(margin_);
    p.fillRect(event->rect(), palette().color(QPalette::Window));
    if (marks_.empty())
        return;
    const int height = viewport()->height();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const int line = block.blockNumber();
        if (static_cast<std::size_t>(line) >= marks_.size() || lineRect(block).top() > height)
            break;
        const std::optional<bool>& lamp = marks_[static_cast<std::size_t>(line)].lamp;
        // No lamp differs from an off lamp: the line keeps the bare background filled in above.
        if (!lamp)
            continue;
        const QRect r = lampRect(line);
        if (!r.isEmpty())
            p.fillRect(r, *lamp ? Lamp::OnColour : Lamp::OffColour);
    }
}

} // namespace zendrell::ui
