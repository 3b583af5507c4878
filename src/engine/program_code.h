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

// Lines of the code as the editor counts them: split at line breaks (CR LF, a
// lone CR or a lone LF), an empty last line after a final break not counted.
QStringList codeLines(const QString& code);

LineKind lineKind(const QString& line);

// Letters A-Z become a-z; nothing else changes.
QString lowerAscii(const QString& code);

// The keywords, "input", "out", "and", "or", "not".
bool isKeyword(QStringView piece);

struct SplitResult {
    std::vector<Token> tokens;
    std::optional<QString> badToken; // set when the rule is rejected
};

// Splits a rule at blanks. Every piece but the last must be empty, a keyword or
// a number greater than 0; the last piece is taken as it stands. Calls
// beforeStep before every splitting step. A rule with more than MaxTokens
// tokens is rejected with its first piece that does not fit.
SplitResult splitRule(const QString& line, const std::function<void()>& beforeStep);

} // namespace zendrell
