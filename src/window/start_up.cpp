#include "start_up.h"

#include "base/conversion_error.h"
#include "base/number_text.h"
#include "session.h"

namespace zendrell {

namespace {

void defaults(Session& session, const std::function<void(SetupModel&)>& takeSetup)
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
    c.clear();

    // No controller program file yet: the default presets. Every set runs the
    // field's change rule.
    SetupFields& f = setup;
    for (int k = 1; k <= 4; ++k)
        f.timerPresets[static_cast<std::size_t>(k)].set(QStringLiteral("1000"));
    f.flash.set(QStringLiteral("1000"));
    for (int k = 1; k <= 4; ++k)
        f.counterPresets[static_cast<std::size_t>(k)].set(QStringLiteral("0"));
    // Every date field the current moment, every daily start the current time.
    session.calendar().setDefaults();
    if (takeSetup)
        takeSetup(setup);

    c.selectPort(setup.portName);
    for (bool& t : s.testerToggles)
        t = false;
    c.commitOutputByte(setup.outputByte);

    // The tester's Send Dec: the Decimal field just written is read back.
    const QString decimal = c.testerDecimal().text();
    if (!decimal.isEmpty()) {
        setup.outputByte = static_cast<std::uint8_t>(toIntegerOrThrow(decimal) & 0xFF);
        c.showAndCommitOutputs(setup.outputByte);
    }

    s.stopRequested = true;
    c.mutableLog().setCursor(0);
}

} // namespace

bool startControllerDefaults(Session& session, const std::function<void(SetupModel&)>& takeSetup)
{
    try {
        defaults(session, takeSetup);
        return true;
    } catch (const ConversionError& e) {
        session.controller().services().dialogs.showZendrellError(e.report());
        return false;
    }
}

} // namespace zendrell
