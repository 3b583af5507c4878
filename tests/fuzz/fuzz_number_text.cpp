// Number texts (presets, port addresses, rule numbers): any text converts or
// is refused, and a number read back from its decimal form is the same number.
#include "fuzz_input.h"

#include "base/conversion_error.h"
#include "base/number_text.h"

using namespace zendrell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzz::textOf(data, size);
    const bool looksNumeric = isNum(text);
    const std::optional<std::int32_t> value = toInteger(text);
    if (value) {
        const std::optional<std::int32_t> again = toInteger(QString::number(*value));
        if (again != value)
            fuzz::fail("decimal form reads back differently", text);
    }
    try {
        const std::int32_t thrown = toIntegerOrThrow(text);
        if (!value || thrown != *value)
            fuzz::fail("toIntegerOrThrow disagrees with toInteger", text);
    } catch (const ConversionError&) {
        if (value)
            fuzz::fail("toIntegerOrThrow refused a number toInteger read", text);
    }
    (void)looksNumeric;
    return 0;
}
