// The choice of port: by name or address.
#include "base/conversion_error.h"
#include "base/number_text.h"
#include "base/port_addresses.h"
#include "controller.h"

namespace zendrell {

std::uint16_t Controller::portAddressOf(const QString& name)
{
    const std::optional<std::uint16_t> address = portAddressFromName(name);
    if (!address)
        throw ConversionError::invalidInteger(name);
    return *address;
}

void Controller::selectPort(const QString& name)
{
    // An address text keeps the low 16 bits of its number; the check mark
    // stays where it was.
    int checked = checkedLpt_;
    const std::uint16_t address = portAddressOf(name);
    if (const std::optional<std::uint16_t> lpt = lptAddress(name))
        checked = *lpt == Lpt1Address ? 1 : 2;
    state_.portAddress = address;
    state_.portSelected = true;
    checkedLpt_ = checked;
    services_.port.selectBase(address);
    view_->portChanged();
}

} // namespace zendrell
