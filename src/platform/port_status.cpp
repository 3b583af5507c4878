/*
 * Builds a port's status as one line of text: the address, then what serves it, then the failure
 * if there is one.
 */
#include "port_status.h"

namespace zendrell {

QString statusLine(const PortStatus& s)
{
    if (s.backend == PortStatus::Backend::None)
        return QStringLiteral("No port selected");
    // The address appears in decimal and hex: 888 gives "Port 888 (0x378): ".
    QString line = QStringLiteral("Port %1 (0x%2): ").arg(s.address).arg(s.address, 0, 16);
    switch (s.backend) {
    case PortStatus::Backend::ParallelPort:
        line += QStringLiteral("parallel port %1").arg(s.device);
        break;
    case PortStatus::Backend::RawIo:
        line += QStringLiteral("parallel port at I/O address 0x%1 (direct port access)").arg(s.address, 0, 16);
        break;
    case PortStatus::Backend::Simulated:
        line += QStringLiteral("simulated port %1").arg(s.device);
        // The fix is shown only along with a reason, as " (reason; fix)".
        if (!s.reason.isEmpty()) {
            line += QStringLiteral(" (") + s.reason;
            if (!s.fix.isEmpty())
                line += QStringLiteral("; ") + s.fix;
            line += QLatin1Char(')');
        }
        break;
    // Already answered by the early return above.
    case PortStatus::Backend::None:
        break;
    }
    if (s.failing)
        line += QStringLiteral(" - FAILING: ") + s.failure;
    return line;
}

} // namespace zendrell
