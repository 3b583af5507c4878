#include "start_up.h"

#include "base/conversion_error.h"
#include "base/number_text.h"
#include "session.h"

namespace zendrell {

namespace {

void defaults(Session& session)
{
    Controller& c = session.controller();
    ControllerState& s = c.mutableState();
    SetupModel& setup = session.setupModel();
    c.rearmSound();
    setup.portName = QStringLiteral("LPT2");
    setup.outputByte = 0;
    setup.inputsActiveHigh = true;
    setup.outputsDisabled = false;
    setup.programSaved = false;
    setup.inputLabelColour = QStringLiteral("$0080FFFF");
    setup.outputLabelColour = QStringLiteral("$0080FFFF");
    c.clear();

    // No controller program file yet: the label colours painted, and the
    // default presets. Every set runs the field's change rule.
    session.window().paintLabelColours();
    SetupFields& f = setup;
    for (int k = 1; k <= 4; ++k)
        f.timerPresets[static_cast<std::size_t>(k)].set(QStringLiteral("1000"));
    f.flash.set(QStringLiteral("1000"));
    for (int k = 1; k <= 4; ++k)
        f.counterPresets[static_cast<std::size_t>(k)].set(QStringLiteral("0"));
    // Every date field the current moment, every daily start the current time.
    session.calendar().setDefaults();

    c.selectPort(setup.portName);
    session.tester().showInputSense();
    for (bool& t : s.testerToggles)
        t = false;
    c.commitOutputByte(setup.outputByte);

    // The tester's Send Dec: the Decimal field just written is read back.
    const QString decimal = c.testerDecimal().text();
    if (!decimal.isEmpty()) {
        setup.outputByte = static_cast<std::uint8_t>(toIntegerOrThrow(decimal) & 0xFF);
        c.showAndCommitOutputs(setup.outputByte);
    }

    session.tester().withdrawPollStop();
    s.stopRequested = true;
    session.tester().writePanelCaptions(setup.portName);
    c.mutableLog().setCursor(0);
}

} // namespace

bool startControllerDefaults(Session& session)
{
    try {
        defaults(session);
        return true;
    } catch (const ConversionError& e) {
        session.controller().services().dialogs.showZendrellError(e.report());
        return false;
    }
}

} // namespace zendrell
