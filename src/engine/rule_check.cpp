/*
 * Finds the faults of one code line, and the kind of its words, without running it. checkCodeLine
 * splits the lower-cased line as Run does and marks its words; if splitting accepts the rule,
 * evaluateRule walks the tokens with ProbeSteps in place of real points. ProbeSteps hands the set
 * of possible values from step to step and appends what it finds to the problem list of the same
 * LineCheck. Words are marked before the walk, because numbers that prove to stop Run are then
 * turned to Bad by matching spans.
 */
#include "rule_check.h"

#include "base/number_text.h"
#include "base/text_elide.h"
#include "rule_steps.h"

#include <algorithm>

namespace zendrell {

namespace {

constexpr int ShownWordLength = 40;

QString shown(QStringView word)
{
    // Eliding comes first, on the raw text; the tab replacement is one character for one, so it
    // leaves the length alone.
    QString s = elideForDisplay(word.toString(), ShownWordLength);
    s.replace(QLatin1Char('\t'), QChar(0x2192)); // a tab shows as an arrow
    return s;
}

QString quoted(QStringView word)
{
    return QLatin1Char('\'') + shown(word) + QLatin1Char('\'');
}

// "point 16", or "'$10' (point 16)" for a number written otherwise.
QString pointName(const Token& t)
{
    const QString plain = QString::number(t.number);
    if (t.text == plain)
        return QStringLiteral("point ") + plain;
    return quoted(t.text) + QStringLiteral(" (point ") + plain + QLatin1Char(')');
}

// Why splitting refused a piece.
QString refusedPieceReason(QStringView piece, bool overflow)
{
    // Tested first because a piece refused for want of a slot may be a perfectly good word, for
    // which the reasons below would be wrong.
    if (overflow)
        return QStringLiteral("a rule has at most %1 words").arg(MaxTokens);
    if (piece.startsWith(u';'))
        return QStringLiteral("';' starts a comment only as the first character of a line");
    // Splitting strips these characters from both ends of a piece, so one found here sits inside
    // it, as when a tab joins "input" and "1" into one piece.
    if (std::any_of(piece.begin(), piece.end(), [](QChar c) { return c.unicode() < 32; }))
        return QStringLiteral("unknown word %1: only blanks separate words").arg(quoted(piece));
    // Numbers above 0 are accepted, so a refused piece that still converts is 0 or negative.
    if (toInteger(piece))
        return QStringLiteral("%1 is no point: points start at 1").arg(quoted(piece));
    return QStringLiteral("unknown word %1").arg(quoted(piece));
}

WordKind numberKind(std::int32_t n)
{
    return n >= 1 && isMappedPoint(n) ? WordKind::PointNumber : WordKind::Number;
}

// The kind of a piece before the last, in a line whose splitting got as far
// as it (or stopped on it).
WordKind pieceKind(QStringView piece)
{
    if (!acceptedPiece(piece))
        return WordKind::Bad;
    if (isKeyword(piece))
        return WordKind::Keyword;
    // An accepted piece that is no keyword is a number or empty. The caller must skip empty
    // pieces, since the result of toInteger is dereferenced unchecked.
    return numberKind(*toInteger(piece));
}

// The last piece is taken as it stands, so nothing is Bad here: 0 counts as a Number, and a word
// Run stops on stays Other until the walk has found it.
WordKind lastPieceKind(QStringView piece)
{
    if (isKeyword(piece))
        return WordKind::Keyword;
    if (piece.startsWith(u';'))
        return WordKind::Comment;
    if (const auto n = toInteger(piece))
        return numberKind(*n);
    return WordKind::Other;
}

// The evaluation steps on what the line alone tells: the running value is
// the set of values it may have, a point's value is unknown unless the point
// map says it always reads off. A path on which Run has stopped is dropped.
class ProbeSteps {
public:
    // Both flags set means the value is unknown; neither means that no path is left. A rule starts
    // as on only, and a leading "input 1" makes it on or off.
    struct Value {
        bool on = false;
        bool off = false;
    };

    ProbeSteps(const SplitResult& split, qsizetype lineEnd, std::vector<RuleProblem>& problems)
        : split_(split), lineEnd_(lineEnd), problems_(problems) {}

    Value begin()
    {
        done_ = false;
        return {true, false};
    }
    bool done() const { return done_; }
    void beginStep() {}
    void finish() { done_ = true; }

    // The operand is read only on paths where the value is on. If it may also be off, some paths
    // skip the read, so a bad number is not certain to stop Run, and those paths stay off in the
    // result.
    Value andInput(Value v, const Token& t, std::size_t at)
    {
        if (!v.on)
            return v;
        const Value r = read(t, at, !v.off);
        return {r.on, r.off || v.off};
    }
    Value andNotInput(Value v, const Token& t, std::size_t at)
    {
        if (!v.on)
            return v;
        // The operand is flipped before joining, so a point that always reads off contributes on
        // and leaves the value as it was.
        const Value r = flip(read(t, at, !v.off));
        return {r.on, r.off || v.off};
    }
    // The mirror of andInput: only paths that are off read the operand, and paths already on stay
    // on. A value that can only be on skips the read, so a bad number there is not reported.
    Value orInput(Value v, const Token& t, std::size_t at)
    {
        if (!v.off)
            return v;
        const Value r = read(t, at, !v.on);
        return {v.on || r.on, r.off};
    }
    Value orNotInput(Value v, const Token& t, std::size_t at)
    {
        if (!v.off)
            return v;
        const Value r = flip(read(t, at, !v.on));
        return {v.on || r.on, r.off};
    }

    void drive(const Token& t, std::size_t at, Value)
    {
        // Driving does not depend on the value, so each path still left meets a bad number here
        // and the stop is certain.
        if (!t.converts) {
            fail(at, true, t.text.isEmpty() ? QStringLiteral("output number is missing")
                                            : QStringLiteral("%1 is not an output number").arg(quoted(t.text)));
            return;
        }
        if (t.point.drive == PointDrive::Nothing)
            note(at, QStringLiteral("%1 cannot be driven").arg(pointName(t)));
    }
    void notBeforeOut(std::size_t at)
    {
        note(at, QStringLiteral("'not out' ends the rule without driving an output"));
        finish();
    }
    void stuck(std::size_t at)
    {
        // An index past the tokens means the words ran out; otherwise the word at that index is
        // one no step takes.
        if (at < split_.tokens.size())
            note(at, QStringLiteral("the rule cannot go on at %1: it drives nothing").arg(quoted(split_.tokens[at].text)));
        else
            note(at, QStringLiteral("no 'out': the rule drives nothing"));
        finish();
    }

private:
    static Value flip(Value v) { return {v.off, v.on}; }

    // Reading a point: nothing when Run stops on it, off when the point map
    // gives it nothing to read, else either.
    Value read(const Token& t, std::size_t at, bool certain)
    {
        if (!t.converts) {
            fail(at, certain, t.text.isEmpty() ? QStringLiteral("input number is missing")
                                               : QStringLiteral("%1 is not an input number").arg(quoted(t.text)));
            // Neither flag is set: the paths that read this number end here. The caller adds back
            // those that skipped it.
            return {};
        }
        // The mask comes from the text, not the number: any text that is not exactly one character
        // has mask -1, even if it converts to a number from 1 to 5.
        if (t.point.read == PointRead::RealInput && t.inputMask <= 0) {
            if (t.number >= 1 && t.number <= 5)
                note(at, QStringLiteral("%1 always reads off: inputs 1-5 are read by one digit").arg(quoted(t.text)));
            else
                note(at, QStringLiteral("%1 cannot be read: it always reads off").arg(pointName(t)));
            return {false, true};
        }
        return {true, true};
    }

    // Run stops on a number that does not convert: on every path left, or
    // only on some.
    void fail(std::size_t at, bool certain, const QString& reason)
    {
        // Only the first certain stop is reported, as Run gets no further. A possible stop lets
        // the walk go on: "input 1 and input x" gives MayStop for x, because input 1 may be off,
        // and then NoEffect for the absent "out".
        if (stopped_)
            return;
        problems_.push_back({certain ? RuleFault::Stops : RuleFault::MayStop,
                             certain ? reason : reason + QStringLiteral(" (when it is read)"), span(at)});
        if (certain) {
            stopped_ = true;
            done_ = true;
        }
    }

    void note(std::size_t at, const QString& reason)
    {
        if (!stopped_)
            problems_.push_back({RuleFault::NoEffect, reason, span(at)});
    }

    TextSpan span(std::size_t at) const
    {
        // A missing number has no token, so its problem gets an empty span at the end of the line.
        return at < split_.spans.size() ? split_.spans[at] : TextSpan{lineEnd_, 0};
    }

    // The split result and the problem list belong to the caller and must outlive the probe.
    const SplitResult& split_;
    qsizetype lineEnd_;
    std::vector<RuleProblem>& problems_;
    bool done_ = false;
    bool stopped_ = false;
};

} // namespace

bool LineCheck::stopsWithLineError() const
{
    return std::any_of(problems.begin(), problems.end(),
                       [](const RuleProblem& p) { return p.fault == RuleFault::LineError; });
}

RuleFault LineCheck::worst() const
{
    // Relies on RuleFault being declared mildest first. An empty list also gives NoEffect, so
    // callers ask fine() first.
    RuleFault w = RuleFault::NoEffect;
    for (const RuleProblem& p : problems)
        w = std::max(w, p.fault);
    return w;
}

QString LineCheck::reasons() const
{
    QStringList out;
    for (const RuleProblem& p : problems)
        out << p.reason;
    return out.join(QLatin1Char('\n'));
}

LineCheck checkCodeLine(const QString& line, qsizetype wordsUpTo)
{
    LineCheck check;
    check.kind = lineKind(line);
    if (check.kind == LineKind::Comment) {
        // The whole line is one word here, whatever wordsUpTo says.
        check.words.push_back({{0, line.size()}, WordKind::Comment});
        return check;
    }
    if (check.kind == LineKind::Short) {
        if (!line.isEmpty() && line[0] != u' ')
            check.words.push_back({{0, line.size()}, WordKind::Other});
        return check;
    }

    // Run lower-cases the code before it splits a line.
    const QString lower = lowerAscii(line);
    // The callback never ends the splitting early, so the result is either complete or rejected.
    // Lower-casing changes letters one for one, so spans in the lowered text also fit the line as
    // written.
    const SplitResult split = splitRule(lower, [] { return true; });

    forEachPiece(lower, [&](const Piece& p) {
        // Pieces come in line order, so the first one at or past the limit ends the walk.
        if (p.span.start >= wordsUpTo)
            return false;
        // Consecutive blanks give empty pieces. They take token slots in the split but are no
        // words to mark.
        if (p.span.length == 0)
            return true;
        const QStringView text = QStringView(lower).mid(p.span.start, p.span.length);
        WordKind kind = p.last ? lastPieceKind(text) : pieceKind(text);
        // The refused piece needs this override because one that merely overflowed would otherwise
        // keep the kind of a good word. Words after it are still listed.
        if (split.badToken && p.span == split.badSpan)
            kind = WordKind::Bad;
        check.words.push_back({p.span, kind});
        return true;
    });

    // The tokens of a refused rule are incomplete, so they are not evaluated and this is the only
    // problem reported.
    if (split.badToken) {
        check.problems.push_back({RuleFault::LineError, refusedPieceReason(*split.badToken, split.overflow), split.badSpan});
        return check;
    }

    ProbeSteps probe(split, lower.size(), check.problems);
    evaluateRule(split.tokens, probe);

    // A number Run stops on is a bad word.
    for (const RuleProblem& p : check.problems) {
        if (p.fault != RuleFault::Stops && p.fault != RuleFault::MayStop)
            continue;
        for (WordMark& w : check.words) {
            // A missing number has an empty span and so marks no word; its problem alone reports
            // it.
            if (w.span == p.span && p.span.length > 0)
                w.kind = WordKind::Bad;
        }
    }
    return check;
}

} // namespace zendrell
