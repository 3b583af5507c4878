#include "port_menu.h"

#include "engine/controller.h"

namespace zendrell {

void PortMenu::opened()
{
    setup_.programSaved = false;
}

void PortMenu::chooseLpt(int which)
{
    const QString name = which == 1 ? QStringLiteral("LPT1") : QStringLiteral("LPT2");
    if (controller_.checkedLpt() != which) {
        setup_.portName = name;
        controller_.selectPort(name);
    }
    controller_.view().portChanged();
}

void PortMenu::toggleInputSense()
{
    setup_.inputsActiveHigh = !setup_.inputsActiveHigh;
    controller_.view().portChanged();
}

void PortMenu::toggleOutputsDisabled()
{
    setup_.outputsDisabled = !setup_.outputsDisabled;
    showOutputsDisabledNotice();
}

void PortMenu::showOutputsDisabledNotice()
{
    noticeShown_ = setup_.outputsDisabled;
    controller_.view().portChanged();
}

} // namespace zendrell
