// Controller program files read into the set-up model: any text loads (each
// key that does not read takes its default), and what is then written reads
// back to the same file.
#include "fuzz_input.h"

#include "base/conversion_error.h"
#include "files/program_file.h"
#include "labels/colour_text.h"
#include "setup/setup_model.h"
#include "support/manual_clock.h"

using namespace zendrell;

namespace {

QString written(const SetupModel& setup)
{
    IniDocument document;
    writeProgramKeys(document, setup);
    return document.toString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ManualClock clock;
    SetupModel setup;
    readProgramKeys(IniDocument::parse(fuzz::textOf(data, size)), setup, clock);
    // The label panels' colours are converted as loading does.
    for (const QString& colour : {setup.inputLabelColour, setup.outputLabelColour}) {
        try {
            (void)toColourOrThrow(colour);
        } catch (const ConversionError&) {
        }
    }

    const QString first = written(setup);
    SetupModel again;
    readProgramKeys(IniDocument::parse(first), again, clock);
    const QString second = written(again);
    if (second != first)
        fuzz::fail("a written program file reads back differently", first + QStringLiteral("\n---\n") + second);
    return 0;
}
