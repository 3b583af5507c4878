// The rule language: any code text in the code field runs for a bounded number
// of yields on the fake port and clock, with the inputs and time moving, and is
// then stopped. Nothing may crash or hang.
#include "fuzz_input.h"

#include "support/rig.h"

using namespace zendrell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte: the inputs that are on; the rest: the code.
    const std::uint8_t inputs = data[0];
    test::Rig rig;
    rig.setup.timerPresets[1].set(QStringLiteral("5"));
    rig.setup.counterPresets[1].set(QStringLiteral("2"));
    rig.setup.flash.set(QStringLiteral("3"));
    rig.onYield = [&](long n) {
        rig.clock.advance(1);
        // Inputs flip every so often, so that edges reach counters and messages.
        std::vector<int> on;
        for (int k = 1; k <= 5; ++k)
            if (((inputs >> (k - 1)) ^ (n / 97)) & 1)
                on.push_back(k);
        rig.setInputs(on);
    };
    // Returns once the run has ended: a run that never yields again would hang
    // here, which the fuzzer reports as a timeout.
    rig.run(fuzz::textOf(data + 1, size - 1), 1000);
    return 0;
}
