/*
 * Builds the one-line port description for the user; both public functions go through line() and
 * differ only in whether a simulated port's reason and fix are included.
 */
#include "port_status.h"

namespace zendrell {

namespace {

QString line(const PortStatus& s, bool explained)
{
    // Leaves before the failure text is added, so a status without a backend shows none.
    if (s.backend == PortStatus::Backend::None)
        return QStringLiteral("No port selected");
    // The address appears in decimal, then in base 16: 888 gives "Port 888 (0x378): ".
    QString text = QStringLiteral("Port %1 (0x%2): ").arg(s.address).arg(s.address, 0, 16);
    switch (s.backend) {
    case PortStatus::Backend::ParallelPort:
        text += QStringLiteral("parallel port %1").arg(s.device);
        break;
    case PortStatus::Backend::RawIo:
        text += QStringLiteral("parallel port at I/O address 0x%1 (direct port access)").arg(s.address, 0, 16);
        break;
    case PortStatus::Backend::Simulated:
        text += QStringLiteral("simulated port %1").arg(s.device);
        if (explained && !s.reason.isEmpty()) {
            text += QStringLiteral(" (") + s.reason;
            // The fix is only ever added behind a reason; alone it is not shown.
            if (!s.fix.isEmpty())
                text += QStringLiteral("; ") + s.fix;
            text += QLatin1Char(')');
        }
        break;
    case PortStatus::Backend::None:
        break;
    }
    if (s.failing)
        text += QStringLiteral(" - FAILING: ") + s.failure;
    return text;
}

} // namespace

QString statusLine(const PortStatus& s)
{
    return line(s, true);
}

QString statusSummary(const PortStatus& s)
{
    return line(s, false);
}

} // namespace zendrell
