/*
 * Shortens text for display, counting UTF-16 units.
 */
#include "text_elide.h"

namespace zendrell {

QString elideForDisplay(const QString& text, int max)
{
    if (text.size() <= max)
        return text;
    // Reserves one unit for the ellipsis, so max 0 still yields "…".
    qsizetype keep = max > 1 ? max - 1 : 0;
    if (keep > 0 && text[keep - 1].isHighSurrogate())
        --keep;
    return text.left(keep) + QChar(0x2026);
}

} // namespace zendrell
