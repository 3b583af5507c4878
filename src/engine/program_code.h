#pragma once

#include "point_map.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zendrell {

// One token of a rule, classified once so that evaluating it costs no string
// work: its keyword, whether and to what it converts as a number, and the
// real-input mask that a one-character number text selects.
struct Token {
    enum Kind : std::uint8_t { Other, Input, Out, And, Or, Not };

    QString text;
    Kind kind = Other;
    bool semicolon = false;     // begins with ";"
    bool converts = false;      // the integer conversion succeeds
    std::int32_t number = 0;
    std::int8_t inputMask = -1; // text of exactly one character: "1"->1 .. "5"->16, other ->0; else -1
    PointKind point;            // what reading and driving the number does

    static Token classify(const QString& text);
};

enum class LineKind { Comment, Short, Rule };

// The most tokens a rule may have (slots 0-100).
constexpr int MaxTokens = 101;
// The most lines Run takes.
constexpr int MaxProgramLines = 100;

// Lines of the code as the editor counts them: split at line breaks (CR LF, a
// lone CR or a lone LF), an empty last line after a final break not counted.
QStringList codeLines(const QString& code);

LineKind lineKind(const QString& line);

// Letters A-Z become a-z; nothing else changes.
QString lowerAscii(const QString& code);

// The keywords, "input", "out", "and", "or", "not".
bool isKeyword(QStringView piece);

// A stretch of a line, in UTF-16 units.
struct TextSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const TextSpan&) const = default;
};

// One piece of a rule as splitting meets it: the text before a blank with
// every character of code 32 or below removed from both ends (possibly empty),
// or, last, the rest of the line as it stands.
struct Piece {
    TextSpan span;
    bool last = false;
};

// Calls `visit` once per splitting step, in order: once per blank, then once
// for the rest of the line. Stops early when `visit` returns false.
void forEachPiece(QStringView line, const std::function<bool(const Piece&)>& visit);

// A piece before the last may go into the token table: it is empty, a
// keyword, or a number greater than 0.
bool acceptedPiece(QStringView piece);

struct SplitResult {
    std::vector<Token> tokens;
    std::vector<TextSpan> spans;     // where each token stands in the line
    std::optional<QString> badToken; // set when the rule is rejected
    TextSpan badSpan;                // and where that piece stands
    bool overflow = false;           // it was refused for want of a slot
    bool abandoned = false;          // beforeStep ended it: tokens is incomplete
};

// Splits a rule at blanks. Every piece but the last must be accepted
// (acceptedPiece); the last piece is taken as it stands. Calls beforeStep
// before every splitting step; when it returns false the splitting ends there
// (abandoned). A rule with more than MaxTokens tokens is rejected with its
// first piece that does not fit.
SplitResult splitRule(const QString& line, const std::function<bool()>& beforeStep);

} // namespace zendrell
