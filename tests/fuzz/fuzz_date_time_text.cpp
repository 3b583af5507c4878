// The calendar's date-time and time texts: any text reads or is refused, and a
// moment written and read again is the same minute.
#include "fuzz_input.h"

#include "calendar/date_time_text.h"

using namespace zendrell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzz::textOf(data, size);
    if (const std::optional<std::int64_t> moment = readDateTime(text)) {
        const QString written = formatDateTime(*moment);
        const std::optional<std::int64_t> again = readDateTime(written);
        if (!again || formatDateTime(*again) != written)
            fuzz::fail("date-time does not read back from its text", text + QStringLiteral(" -> ") + written);
    }
    if (const std::optional<std::int64_t> time = readTimeOfDay(text)) {
        const QString written = formatTimeOfDay(*time);
        const std::optional<std::int64_t> again = readTimeOfDay(written);
        if (!again || formatTimeOfDay(*again) != written)
            fuzz::fail("time of day does not read back from its text", text + QStringLiteral(" -> ") + written);
    }
    return 0;
}
