#include "startup.h"

#include "controller.h"
#include "conversion_error.h"
#include "number_text.h"

namespace zendrell {

namespace {

void defaults(Controller& c, const std::function<void(Controller&)>& setUp)
{
    ControllerState& s = c.state();
    s.soundPlayed = false;
    s.portName = QStringLiteral("LPT2");
    s.outputByte = 0;
    s.inputsActiveHigh = true;
    s.outputsDisabled = false;
    s.programSaved = false;
    c.clear();

    // No controller program file yet: the default presets. Every set runs the
    // field's change rule.
    Form& f = c.form();
    for (int k = 1; k <= 4; ++k)
        f.timerPresets[static_cast<std::size_t>(k)].set(QStringLiteral("1000"));
    f.flash.set(QStringLiteral("1000"));
    for (int k = 1; k <= 4; ++k)
        f.counterPresets[static_cast<std::size_t>(k)].set(QStringLiteral("0"));
    // Every date field the current moment, every daily start the current time.
    c.calendar().setDefaults();
    if (setUp)
        setUp(c);

    c.setPort(s.portName);
    for (bool& t : s.testerToggles)
        t = false;
    c.updatePort(s.outputByte);

    // The tester's Send Dec: the Decimal field just written is read back.
    const QString decimal = f.testerDecimal.text();
    if (!decimal.isEmpty()) {
        s.outputByte = static_cast<std::uint8_t>(toIntegerOrThrow(decimal) & 0xFF);
        c.doLights(s.outputByte);
    }

    s.stopRequested = true;
    c.log().setCursor(0);
}

} // namespace

bool startUp(Controller& controller, const std::function<void(Controller&)>& setUp)
{
    try {
        defaults(controller, setUp);
        return true;
    } catch (const ConversionError& e) {
        controller.services().dialogs.showZendrellError(e.report());
        return false;
    }
}

} // namespace zendrell
