#pragma once

#include <QStringView>
#include <cstdint>
#include <optional>

namespace zendrell {

// What hexadecimal digits stand for: a number, in the range of decimal ones
// (one rule for both: "$FFFFFFFF" is as out of range as "4294967295"), or a
// 32-bit pattern ("$FFFFFFFF" is -1), which only colour values are.
enum class HexDigits { Number, Pattern };

// The integer conversion every number text goes through: an optional sign, then
// decimal digits, or hexadecimal digits after "$", "x", "X", "0x" or "0X".
// Nothing else is allowed (no blanks, no tabs). Values must fit 32 bits
// signed; with HexDigits::Pattern hexadecimal values up to 8 significant
// digits are taken as a 32-bit pattern instead.
std::optional<std::int32_t> toInteger(QStringView text, HexDigits hex = HexDigits::Number);

// The digits after a number text's sign and radix prefix as a 32-bit value:
// decimal digits must fit 32 bits signed, hexadecimal ones too, or are taken
// as a 32-bit pattern (HexDigits::Pattern). Nothing for no digits or any other
// character.
std::optional<std::int32_t> digitsToInteger(QStringView digits, bool hex, bool negative,
                                            HexDigits form = HexDigits::Pattern);

// toInteger, or ConversionError("'text' is not a valid integer value").
std::int32_t toIntegerOrThrow(const QString& text);

// True when the text converts to an integer greater than 0. Never reports.
bool isNum(QStringView text);

} // namespace zendrell
