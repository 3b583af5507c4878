#pragma once

#include <QStringView>
#include <cstdint>
#include <optional>

namespace zendrell {

// The integer conversion every number text goes through: an optional sign, then
// decimal digits, or hexadecimal digits after "$", "x", "X", "0x" or "0X".
// Nothing else is allowed (no blanks, no tabs). Decimal values must fit 32 bits
// signed; hexadecimal values up to 8 significant digits are taken as a 32-bit
// pattern, so "$FFFFFFFF" is -1.
std::optional<std::int32_t> toInteger(QStringView text);

// The digits after a number text's sign and radix prefix as a 32-bit value:
// decimal digits must fit 32 bits signed, hexadecimal ones are taken as a
// 32-bit pattern. Nothing for no digits or any other character.
std::optional<std::int32_t> digitsToInteger(QStringView digits, bool hex, bool negative);

// toInteger, or ConversionError("'text' is not a valid integer value").
std::int32_t toIntegerOrThrow(const QString& text);

// True when the text converts to an integer greater than 0. Never reports.
bool isNum(QStringView text);

} // namespace zendrell
