/*
 * Writes the menu's choices into the set-up model first, then brings the tester's texts and, for a
 * new port, the controller in line with it, and tells the view last.
 */
#include "port_menu.h"

#include "base/conversion_error.h"
#include "engine/controller.h"
#include "io_tester.h"

namespace zendrell {

void PortMenu::opened()
{
    setup_.programSaved = false;
}

void PortMenu::chooseLpt(int which)
{
    const QString name = which == 1 ? QStringLiteral("LPT1") : QStringLiteral("LPT2");
    try {
        if (controller_.checkedLpt() != which) {
            setup_.portName = name;
            controller_.selectPort(name);
        }
        // The port name may still be an address text when the item was
        // checked already.
        tester_.writePanelCaptions(setup_.portName);
    } catch (const ConversionError& e) {
        controller_.services().dialogs.showZendrellError(e.report());
    }
    // Stands after the catch, so the view is told even when the conversion failed.
    controller_.view().portChanged();
}

void PortMenu::toggleInputSense()
{
    setup_.inputsActiveHigh = !setup_.inputsActiveHigh;
    tester_.showInputSense();
    controller_.view().portChanged();
}

void PortMenu::toggleOutputsDisabled()
{
    setup_.outputsDisabled = !setup_.outputsDisabled;
    controller_.view().portChanged();
}

bool PortMenu::outputsDisabledNoticeShown() const
{
    return setup_.outputsDisabled;
}

void PortMenu::applyLoadedSettings()
{
    // Nothing is caught here: if the port name does not convert, the remaining steps, telling the
    // view among them, are skipped.
    controller_.selectPort(setup_.portName);
    tester_.showInputSense();
    tester_.writePanelCaptions(setup_.portName);
    controller_.view().portChanged();
}

} // namespace zendrell
