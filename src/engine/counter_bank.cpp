/*
 * Counts off-to-on changes of each count output up to the preset taken by loadPresets(). The done
 * flag is worked out only at such a change, and zeroing a counter drops it.
 */
#include "counter_bank.h"

#include "base/number_text.h"

namespace zendrell {

void CounterBank::loadPresets(const std::array<Field, 5>& presets)
{
    for (int k = 1; k <= Count; ++k)
        preset_[i(k)] = toIntegerOrThrow(presets[i(k)].text());
}

void CounterBank::count(int k, bool on)
{
    if (!on) {
        outputOn_[i(k)] = false;
        return;
    }
    if (outputOn_[i(k)])
        return;
    outputOn_[i(k)] = true;
    // With preset 0 the count stays 0, yet the first switch-on sets done.
    if (value_[i(k)] < preset_[i(k)])
        ++value_[i(k)];
    displays_[i(k)].set(QString::number(value_[i(k)]));
    // Worked out at a counted switch-on only.
    done_[i(k)] = value_[i(k)] >= preset_[i(k)];
    traceCounter(k);
}

void CounterBank::reset(int k)
{
    // Forgetting the output lets one still driven on count again at its next drive.
    outputOn_[i(k)] = false;
    done_[i(k)] = false;
    value_[i(k)] = 0;
    traceCounter(k);
    displays_[i(k)].set(QStringLiteral("0"));
}

void CounterBank::clear()
{
    for (int k = 1; k <= Count; ++k) {
        outputOn_[i(k)] = false;
        done_[i(k)] = false;
        resetOn_[i(k)] = false;
        value_[i(k)] = 0;
        traceCounter(k);
    }
    for (int k = 1; k <= Count; ++k)
        displays_[i(k)].set(QStringLiteral("0"));
}

} // namespace zendrell
